"""The Debian package as it was built (by sbuild, as Debian's build daemons build it), judged as
Debian judges it.

    test_package.py DEB-DIR WM-DELETE APP-ID

DEB-DIR holds the packages and the .changes of one build, beside the source package they were
built from. Lintian on the source and the binaries, hardening-check on the packaged binary,
the package's contents; it unpacks the package into a scratch root and starts the program from
there through PATH on Xvfb with openbox, closing it through a close request. As root it also
installs the package with dpkg into a throw-away root, this machine's own seen through an
overlay whose changes land in a scratch folder, and starts it from there: nothing is installed
on the machine itself, and another installer at work on it holds no lock the test needs.
scripts/package-checks.sh runs it; that two builds give the same bytes is reprotest's to say
(pipeline.mk).
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "desktop"))
from sessions import XSession, main  # noqa: E402

DEBS = os.path.abspath(sys.argv.pop(1))
WM_DELETE = sys.argv.pop(1)
APP_ID = sys.argv.pop(1)


# What the package's description says, as apt show and the package managers give it.
DESCRIPTION = """quiz on computer buses for informatics lessons
 Five multiple-choice questions in Russian on computer buses, shown over a
 photograph of a main board; "Проверить" adds a line with the score.
 Keyboard and screen-reader friendly."""

# Qt's compiled translations start with these bytes: no copy of one belongs in the binary.
QM_MAGIC = bytes.fromhex("3cb86418caef9c95cd211cbf60a1bddd")


def run(*args, **kw):
    done = subprocess.run(list(args), capture_output=True, text=True, **kw)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(args)[:300]} ended with {done.returncode}:\n"
                             f"{done.stdout[-6000:]}\n{done.stderr[-3000:]}")
    return done.stdout


# A mount namespace in which this machine's root shows through an overlay, its changes going
# to UPPER (on /dev/shm, a file system of its own, so that no layer holds another); then the
# command, chrooted there. The namespace and its mounts end with the command. Its mounts stand
# below the scratch folder made a private mount of its own, so that none shows outside,
# whether the machine's mounts are shared or, in a chroot such as the Debian 13 root, / is
# no mount point at all (where unshare cannot make the root's propagation private).
OVERLAY_ROOT = r"""
set -euo pipefail
scratch=$1
shift
mount --bind "$scratch" "$scratch"
mount --make-rprivate "$scratch"
mkdir -p "$scratch/upper" "$scratch/work" "$scratch/root"
mount -t overlay overlay -o "lowerdir=/,upperdir=$scratch/upper,workdir=$scratch/work" "$scratch/root"
mount --rbind /proc "$scratch/root/proc"
mount --rbind /dev "$scratch/root/dev"
mount --rbind /tmp "$scratch/root/tmp"
exec chroot "$scratch/root" "$@"
"""


def in_throwaway_root(scratch, *command):
    return ["unshare", "--mount", "--propagation", "unchanged", "--", "bash", "-c", OVERLAY_ROOT, "bash",
            scratch, *command]


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        (cls.changes,) = glob.glob(os.path.join(DEBS, "*.changes"))
        (cls.deb,) = glob.glob(os.path.join(DEBS, "interfaces-quiz_*.deb"))

    def test_hardened_with_every_protection_the_compiler_offers(self):
        root = tempfile.mkdtemp(prefix="quiz-hardening-")
        self.addCleanup(shutil.rmtree, root, ignore_errors=True)
        run("dpkg-deb", "-x", self.deb, root)
        report = subprocess.run(["hardening-check", os.path.join(root, "usr/bin/interfaces-quiz")],
                                capture_output=True, text=True).stdout
        protections = ["Position Independent Executable", "Stack protected", "Fortify Source functions",
                       "Read-only relocations", "Immediate binding"]
        # A binary is marked for control-flow protection only where every object linked into
        # it is, the C library's and the compiler's start files included: Debian 12's glibc
        # has them unmarked, whatever the flags.
        unmarked = [f for f in ("Scrt1.o", "crti.o", "crtn.o", "crtbeginS.o", "crtendS.o")
                    if "x86 feature: IBT, SHSTK" not in run("readelf", "-n", run("gcc", f"-print-file-name={f}").strip())]
        if unmarked:
            print(f"no control-flow protection to be had: {', '.join(unmarked)} unmarked", file=sys.stderr)
        else:
            protections.append("Control flow integrity")
        for protection in protections:
            self.assertRegex(report, rf"{protection}: yes", report)
        # Stack clash protection shows only where a frame is large enough to need probes.
        self.assertRegex(report, r"Stack clash protection: (yes|unknown, no -fstack-clash-protection instructions found)")

    def test_dependencies_come_from_the_binary_and_add_the_fonts(self):
        depends = run("dpkg-deb", "-f", self.deb, "Depends")
        for package in ("fonts-liberation", "libqt6widgets6", "libjpeg62-turbo", "libc6"):
            self.assertIn(package, depends)
        # Without them the quiz still runs: Qt's own texts in English; no window where a
        # session offers Wayland alone.
        for package in ("qt6-translations-l10n", "qt6-wayland"):
            self.assertNotIn(package, depends)
            self.assertIn(package, run("dpkg-deb", "-f", self.deb, "Recommends"))

    def test_description_is_as_written(self):
        self.assertEqual(run("dpkg-deb", "-f", self.deb, "Description").rstrip("\n"), DESCRIPTION)

    def test_lintian_finds_no_error_and_no_warning_in_source_or_binaries(self):
        # A build daemon's .changes lists the binaries alone: the source package beside it too.
        targets = [self.changes]
        with open(self.changes) as f:
            architectures = next(line for line in f if line.startswith("Architecture:")).split()[1:]
        if "source" not in architectures:
            targets += glob.glob(os.path.join(os.path.dirname(self.changes), "*.dsc"))
        out = subprocess.run(["lintian", "--pedantic", "--display-info", "--no-tag-display-limit", "--allow-root",
                              *targets], capture_output=True, text=True).stdout
        print("lintian:", out or "nothing", file=sys.stderr)  # the info and pedantic tags, for the record
        # The package follows the Policy of unstable, where it is uploaded; a lintian older than
        # that Policy (Debian 12's knows 4.6.2) warns of it, which says nothing of the package.
        faults = [line for line in out.splitlines() if line[:2] in ("E:", "W:")
                  and " source: newer-standards-version " not in line]
        self.assertEqual(faults, [], out)

    def test_icons_are_the_32_pixel_one_enlarged_without_smoothing(self):
        from PIL import Image
        root = tempfile.mkdtemp(prefix="quiz-icons-")
        self.addCleanup(shutil.rmtree, root, ignore_errors=True)
        run("dpkg-deb", "-x", self.deb, root)
        icons = os.path.join(root, "usr/share/icons/hicolor")
        small = Image.open(os.path.join(icons, "32x32/apps", f"{APP_ID}.png")).convert("RGBA")
        for size in (64, 128, 256):
            with self.subTest(size=size):
                big = Image.open(os.path.join(icons, f"{size}x{size}/apps", f"{APP_ID}.png")).convert("RGBA")
                self.assertEqual(big.size, (size, size))
                factor = size // 32
                for y in range(size):
                    for x in range(size):
                        if big.getpixel((x, y)) != small.getpixel((x // factor, y // factor)):
                            self.fail(f"{size} px icon differs at {x},{y}: not a pixel-for-pixel enlargement")

    def test_binary_is_stripped_and_documented(self):
        root = tempfile.mkdtemp(prefix="quiz-files-")
        self.addCleanup(shutil.rmtree, root, ignore_errors=True)
        run("dpkg-deb", "-x", self.deb, root)
        binary = os.path.join(root, "usr/bin/interfaces-quiz")
        self.assertIn("stripped", run("file", binary))
        self.assertNotIn("not stripped", run("file", binary))
        with open(binary, "rb") as f:
            self.assertNotIn(QM_MAGIC, f.read(), "a copy of a Qt translation in the binary")
        with open(os.path.join(root, "usr/share/doc/interfaces-quiz/copyright")) as f:
            self.assertTrue(f.read().startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"))
        page = run("man", "-l", os.path.join(root, "usr/share/man/man1/interfaces-quiz.1.gz"),
                   env=dict(os.environ, MANWIDTH="80", LANG="C.UTF-8"))
        for part in ("SYNOPSIS", "EXIT STATUS", "DISPLAY", "SIGTERM"):
            self.assertIn(part, page)

    def test_contents_are_those_of_a_desktop_program(self):
        files = run("dpkg-deb", "-c", self.deb)
        for path in ("./usr/bin/interfaces-quiz",
                     f"./usr/share/applications/{APP_ID}.desktop",
                     f"./usr/share/metainfo/{APP_ID}.metainfo.xml",
                     f"./usr/share/icons/hicolor/32x32/apps/{APP_ID}.png",
                     f"./usr/share/icons/hicolor/256x256/apps/{APP_ID}.png",
                     "./usr/share/man/man1/interfaces-quiz.1.gz",
                     "./usr/share/doc/interfaces-quiz/changelog.gz",
                     "./usr/share/doc/interfaces-quiz/changelog.Debian.gz",
                     "./usr/share/doc/interfaces-quiz/copyright"):
            self.assertIn(path, files)
        # The licence is the copyright file's; no second copy of it beside.
        self.assertNotIn("./usr/share/doc/interfaces-quiz/LICENSE", files)

    def start_and_close(self, env=None):
        with XSession() as x:
            quiz = x.launch("interfaces-quiz", **(env or {}))
            self.assertIn('"Тест"', quiz.xprop("_NET_WM_NAME"))
            subprocess.run([WM_DELETE, quiz.window], env=x.env(), check=True)
            self.assertEqual(quiz.wait(), 0)

    def test_unpacked_into_a_scratch_root_runs_from_path(self):
        root = tempfile.mkdtemp(prefix="quiz-root-")
        self.addCleanup(shutil.rmtree, root, ignore_errors=True)
        run("dpkg-deb", "-x", self.deb, root)
        run("desktop-file-validate", os.path.join(root, f"usr/share/applications/{APP_ID}.desktop"))
        path = os.path.join(root, "usr/bin") + os.pathsep + os.environ["PATH"]
        self.assertEqual(shutil.which("interfaces-quiz", path=path), os.path.join(root, "usr/bin/interfaces-quiz"))
        self.start_and_close(dict(PATH=path))

    @unittest.skipUnless(os.geteuid() == 0, "a throw-away root needs root (its mounts)")
    def test_installs_into_a_throwaway_root_and_runs_from_path(self):
        on_the_machine = os.path.exists("/usr/bin/interfaces-quiz")
        scratch = tempfile.mkdtemp(prefix="quiz-root-", dir="/dev/shm")
        self.addCleanup(shutil.rmtree, scratch, ignore_errors=True)
        # Under /tmp, which the throw-away root shares: the build folder may be a mount of
        # its own (as in the Debian 13 root), which the overlay of / does not show.
        shared = tempfile.mkdtemp(prefix="quiz-deb-")
        self.addCleanup(shutil.rmtree, shared, ignore_errors=True)
        deb = shutil.copy(self.deb, shared)
        # dpkg checks that the package's dependencies are installed, as apt would fetch them.
        run(*in_throwaway_root(scratch, "dpkg", "-i", deb),
            env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
        with XSession() as x:
            # From PATH inside that root, once its installed files are as a desktop reads them.
            described = os.path.join(x.tmp, "description")
            quiz = x.launch(*in_throwaway_root(scratch, "sh", "-c", """set -e
                test "$(command -v interfaces-quiz)" = /usr/bin/interfaces-quiz
                desktop-file-validate "/usr/share/applications/$1.desktop"
                dpkg-query -W -f='${Description}' interfaces-quiz > "$2"
                exec interfaces-quiz""", "sh", APP_ID, described))
            self.assertIn('"Тест"', quiz.xprop("_NET_WM_NAME"))
            subprocess.run([WM_DELETE, quiz.window], env=x.env(), check=True)
            self.assertEqual(quiz.wait(), 0)
            with open(described) as f:
                self.assertEqual(f.read().rstrip("\n"), DESCRIPTION)
        self.assertEqual(os.path.exists("/usr/bin/interfaces-quiz"), on_the_machine)

if __name__ == "__main__":
    main()
