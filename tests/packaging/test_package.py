"""The Debian package built from the tree: its metadata, its install, the installed program.

    test_package.py BUILD-DIR WM-DELETE APP-ID

Builds the package with cpack and checks its dependencies and contents; unpacks it into a
scratch root and starts the program from there through PATH on Xvfb with openbox, closing it
through a close request. As root it also installs the package with dpkg into a throw-away
root, this machine's own seen through an overlay whose changes land in a scratch folder,
and starts it from there: nothing is installed on the machine itself, and another installer
at work on it holds no lock the test needs.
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

BUILD = os.path.abspath(sys.argv.pop(1))
WM_DELETE = sys.argv.pop(1)
APP_ID = sys.argv.pop(1)


# What the package's description says, as apt show and the package managers give it.
DESCRIPTION = """quiz on computer buses for informatics lessons
 Five multiple-choice questions in Russian on computer buses, shown over a
 photograph of a main board; "Проверить" adds a line with the score.
 Keyboard and screen-reader friendly. Licensed under the MIT licence."""

# The lintian warnings the package may draw, each for a reason that holds for it.
ALLOWED_LINTIAN = {
    # Built by cpack, not by dpkg-buildpackage: the binary is built with the project's own
    # flags (CMake's RelWithDebInfo), not with Debian's hardening flags (no _FORTIFY_SOURCE).
    "hardening-no-fortify-functions",
    # Made by cpack, there is no Debian source package; the copyright file is the project's
    # MIT licence text rather than the machine-readable Debian format.
    "copyright-without-copyright-notice",
}


# A mount namespace in which this machine's root shows through an overlay, its changes going
# to UPPER (on /dev/shm, a file system of its own, so that no layer holds another); then the
# command, chrooted there. The namespace and its mounts end with the command.
OVERLAY_ROOT = r"""
set -euo pipefail
scratch=$1
shift
mkdir -p "$scratch/upper" "$scratch/work" "$scratch/root"
mount -t overlay overlay -o "lowerdir=/,upperdir=$scratch/upper,workdir=$scratch/work" "$scratch/root"
mount --rbind /proc "$scratch/root/proc"
mount --rbind /dev "$scratch/root/dev"
mount --rbind /tmp "$scratch/root/tmp"
exec chroot "$scratch/root" "$@"
"""


def in_throwaway_root(scratch, *command):
    return ["unshare", "--mount", "--propagation", "private", "--", "bash", "-c", OVERLAY_ROOT, "bash",
            scratch, *command]


def run(*args, **kw):
    return subprocess.run(list(args), check=True, capture_output=True, text=True, **kw).stdout


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for old in glob.glob(os.path.join(BUILD, "interfaces-quiz_*.deb")):
            os.remove(old)
        run("cpack", "-G", "DEB", cwd=BUILD)
        cls.deb = glob.glob(os.path.join(BUILD, "interfaces-quiz_*.deb"))[0]

    def test_dependencies_come_from_the_binary_and_add_the_fonts(self):
        depends = run("dpkg-deb", "-f", self.deb, "Depends")
        for package in ("fonts-liberation", "libqt6widgets6", "libjpeg62-turbo", "libc6"):
            self.assertIn(package, depends)

    def test_description_is_as_written(self):
        self.assertEqual(run("dpkg-deb", "-f", self.deb, "Description").rstrip("\n"), DESCRIPTION)

    def test_lintian_finds_no_error_and_only_the_listed_warnings(self):
        out = subprocess.run(["lintian", "--no-tag-display-limit", "--allow-root", self.deb],
                             capture_output=True, text=True).stdout
        tags = [line.split(":", 2) for line in out.splitlines() if line[:2] in ("E:", "W:")]
        errors = [line for line in out.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [], out)
        warnings = {rest.split()[0] for kind, _, rest in tags if kind == "W"}
        self.assertLessEqual(warnings, ALLOWED_LINTIAN, out)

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
        self.assertIn("stripped", run("file", os.path.join(root, "usr/bin/interfaces-quiz")))
        self.assertNotIn("not stripped", run("file", os.path.join(root, "usr/bin/interfaces-quiz")))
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
                     "./usr/share/doc/interfaces-quiz/copyright"):
            self.assertIn(path, files)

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
        # dpkg checks that the package's dependencies are installed, as apt would fetch them.
        run(*in_throwaway_root(scratch, "dpkg", "-i", self.deb),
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
