"""The Debian package, built from the tree as Debian builds it and judged as Debian judges it.

    test_package.py SOURCE-DIR WM-DELETE APP-ID OUT-DIR

Makes the source package from the tree (an upstream tarball of the tree, debian/ beside it;
or takes one made from it: QUIZ_SOURCE_FROM below) and builds it with dpkg-buildpackage; then
rebuilds that source package (its binaries alone) without the build-time tests and otherwise
varied as Debian varies its second build, in another folder at a later time. The two must
give the same bytes. (Or it takes a package built from the tree elsewhere: QUIZ_PACKAGE_FROM
below.) Then
lintian on the source and the binaries, hardening-check on the packaged binary, the
package's contents; it unpacks the package into a scratch root and starts the program from
there through PATH on Xvfb with openbox, closing it through a close request. As root it
also installs the package with dpkg into a throw-away root, this machine's own seen through
an overlay whose changes land in a scratch folder, and starts it from there: nothing is
installed on the machine itself, and another installer at work on it holds no lock the test
needs.
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "desktop"))
from sessions import XSession, main  # noqa: E402

SOURCE = os.path.abspath(sys.argv.pop(1))
WM_DELETE = sys.argv.pop(1)
APP_ID = sys.argv.pop(1)
OUT = os.path.abspath(sys.argv.pop(1))  # where the first build is kept, for scripts/debian-qa.sh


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


def build_package(folder, variation=None, source_from=None):
    """The source package made from the tree and built in `folder`, or, with `source_from`, the
    source package in that folder rebuilt there: its .changes file. `variation` changes the
    build's environment: a dict of variables, plus "umask"."""
    variation = dict(variation or {})
    mask = variation.pop("umask", 0o022)
    source = ["--from", source_from] if source_from else []
    run(os.path.join(SOURCE, "scripts/build-package.sh"), *source, folder, env=dict(os.environ, **variation),
        umask=mask)
    (changes,) = glob.glob(os.path.join(folder, "*.changes"))
    return changes


# The second build differs from the first where Debian's own reproducibility tests make
# theirs differ: without the build-time tests (nocheck), another number of jobs, another
# time zone, home, PATH and umask; and in another folder, a later second.
FIRST = {"DEB_BUILD_OPTIONS": f"parallel={os.cpu_count()}", "TZ": "Etc/GMT+12"}
SECOND = {"DEB_BUILD_OPTIONS": f"nocheck parallel={os.cpu_count() + 1}", "TZ": "Etc/GMT-14",
          "HOME": "/nonexistent/second-build", "PATH": os.environ["PATH"] + ":/i/capture/the/path",
          "umask": 0o002}


# The second build, for the comparison, costs a build: ./test.sh makes it on one release,
# the machine's own, and tells the suites of the others to leave it out.
SECOND_BUILD = os.environ.get("QUIZ_SECOND_BUILD", "1") != "0"
# A folder (from the tree's top) with a package built there from this tree, judged here
# instead of one built by the test: ./test.sh hands unstable's suite the package that its
# buildd-style build made, so that unstable's package is built once.
PACKAGE_FROM = os.environ.get("QUIZ_PACKAGE_FROM", "")
# A folder (from the tree's top) with a source package made from this tree, which the test
# builds rather than making one itself: ./test.sh makes one for every package build of its run.
SOURCE_FROM = os.environ.get("QUIZ_SOURCE_FROM", "")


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
        cls.scratch = tempfile.mkdtemp(prefix="quiz-deb-")
        cls.addClassCleanup(shutil.rmtree, cls.scratch, ignore_errors=True)
        second = os.path.join(cls.scratch, "second")
        os.makedirs(second)
        if PACKAGE_FROM:
            (cls.changes,) = glob.glob(os.path.join(SOURCE, PACKAGE_FROM, "*.changes"))
        else:
            shutil.rmtree(OUT, ignore_errors=True)
            os.makedirs(OUT)
            cls.changes = build_package(OUT, FIRST,
                                        source_from=os.path.join(SOURCE, SOURCE_FROM) if SOURCE_FROM else None)
        if SECOND_BUILD:
            time.sleep(1)  # a later second on the clock, whatever a build might take from it
            cls.again = build_package(second, SECOND, source_from=os.path.dirname(cls.changes))
        (cls.deb,) = glob.glob(os.path.join(os.path.dirname(cls.changes), "interfaces-quiz_*.deb"))

    def debs(self, changes):
        return sorted(glob.glob(os.path.join(os.path.dirname(changes), "*.deb")))

    @unittest.skipUnless(SECOND_BUILD, "two builds are compared on one release only (QUIZ_SECOND_BUILD=0 here)")
    def test_two_builds_in_two_folders_give_the_same_bytes(self):
        first, second = self.debs(self.changes), self.debs(self.again)
        self.assertEqual([os.path.basename(d) for d in first], [os.path.basename(d) for d in second])
        self.assertEqual(len(first), 2)  # the program and its debug symbols
        for a, b in zip(first, second):
            with open(a, "rb") as fa, open(b, "rb") as fb:
                if fa.read() != fb.read():
                    report = subprocess.run(["diffoscope", "--text", "-", a, b], capture_output=True, text=True).stdout
                    self.fail(f"{os.path.basename(a)} differs between the builds:\n{report[:8000]}")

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
        # A build daemon's .changes, as a rebuild's (QUIZ_SOURCE_FROM), lists the binaries alone:
        # the source package beside it too.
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
