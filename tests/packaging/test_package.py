"""The Debian package built from the tree: its metadata, its install, the installed program.

    test_package.py BUILD-DIR WM-DELETE APP-ID

Builds the package with cpack and checks its dependencies and contents; unpacks it into a
scratch root and starts the program from there through PATH on Xvfb with openbox, closing it
through a close request. As root, and only where the package is not installed already, it
also installs it with apt-get and removes it again: an installation that was there before
the test is never touched.
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "desktop"))
from xsession import XSession  # noqa: E402

BUILD = os.path.abspath(sys.argv.pop(1))
WM_DELETE = sys.argv.pop(1)
APP_ID = sys.argv.pop(1)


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

    def test_contents_are_those_of_a_desktop_program(self):
        files = run("dpkg-deb", "-c", self.deb)
        for path in ("./usr/bin/interfaces-quiz",
                     f"./usr/share/applications/{APP_ID}.desktop",
                     f"./usr/share/metainfo/{APP_ID}.metainfo.xml",
                     f"./usr/share/icons/hicolor/32x32/apps/{APP_ID}.png",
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

    @unittest.skipUnless(os.geteuid() == 0, "installing the package needs root")
    def test_installs_with_its_dependencies_and_runs_from_path(self):
        status = subprocess.run(["dpkg-query", "-W", "-f=${Status}", "interfaces-quiz"],
                                capture_output=True, text=True).stdout
        if status and "not-installed" not in status:  # installed, or dpkg keeps some of it
            self.skipTest(f"interfaces-quiz is on this machine ({status}); it is left alone")
        self.addCleanup(lambda: subprocess.run(["dpkg", "--purge", "interfaces-quiz"], capture_output=True))
        run("apt-get", "install", "-y", "-q", "--no-install-recommends", self.deb,
            env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
        self.assertEqual(shutil.which("interfaces-quiz"), "/usr/bin/interfaces-quiz")
        run("desktop-file-validate", f"/usr/share/applications/{APP_ID}.desktop")
        self.start_and_close()

if __name__ == "__main__":
    unittest.main(verbosity=2)
