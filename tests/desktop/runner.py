"""How a desktop test file runs: unittest with a status CTest reads, every skip noted, and an
accessibility bus of the run's own."""
import os
import sys
import unittest

from atspi_bus import private_accessibility_bus


class _Result(unittest.TextTestResult):
    """Notes which tests did run something: a test passes, or a part of it (a subtest) does.
    unittest counts a test whose every subtest was skipped as run; this does not."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.ran = set()

    def addSuccess(self, test):
        super().addSuccess(test)
        self.ran.add(test.id())

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is None:
            self.ran.add(test.id())

    def addExpectedFailure(self, test, err):
        super().addExpectedFailure(test, err)
        self.ran.add(test.id())


def _note_skips(result):
    """Adds each skip, with its reason, to the file QUIZ_SKIP_LOG names: CTest shows a test file
    that passed with a test skipped in it as passed, and keeps its output to itself."""
    path = os.environ.get("QUIZ_SKIP_LOG")
    if not path or not result.skipped:
        return
    with open(path, "a", encoding="utf-8") as log:
        for test, reason in result.skipped:
            log.write(f"{os.path.basename(sys.argv[0])} {test.id()}: {' '.join(reason.split())}\n")


class _Loader(unittest.TestLoader):
    """unittest's loader, leaving out the test methods named in `excluded`."""

    def __init__(self, excluded):
        super().__init__()
        self.excluded = excluded

    def getTestCaseNames(self, testCaseClass):
        return [name for name in super().getTestCaseNames(testCaseClass) if name not in self.excluded]


def _excluded_tests():
    """The test methods named by --except NAME (any number of times), taken out of sys.argv:
    CTest runs those of a file that must run alone apart from the others."""
    excluded = set()
    while "--except" in sys.argv:
        at = sys.argv.index("--except")
        excluded.add(sys.argv[at + 1])
        del sys.argv[at:at + 2]
    return excluded


def main():
    """unittest's main, with a status CTest reads: 1 where a test failed or none was found,
    77, CTest's skip, where every test found was skipped; skips are listed on the output and
    in QUIZ_SKIP_LOG. The run's accessibility bus is its own. Besides unittest's own
    arguments (test names, -k PATTERN) it takes --except NAME."""
    loader = _Loader(_excluded_tests())
    private_accessibility_bus()
    program = unittest.main(exit=False, testLoader=loader,
                            testRunner=unittest.TextTestRunner(resultclass=_Result, verbosity=2))
    result = program.result
    _note_skips(result)
    if not result.wasSuccessful():
        sys.exit(1)
    if not result.testsRun:
        print("no test ran", file=sys.stderr)
        sys.exit(1)
    if not result.ran:
        sys.exit(77)
    sys.exit(0)
