"""Lists the unittest classes of one folder of tests, for CTest.

    python3 -m support.list_tests x11

imports every test_*.py module of tests/x11 and prints one line per class
that has tests, in the order of the modules' names and then of the classes
in their file:

    RUN x11.test_one_shot.ExactText

A class that needs root (its NEEDS_ROOT says why) is listed as ROOT instead
of RUN: CTest runs it through scripts/lib/as-root.

A module that fails to import is listed as `RUN x11.test_name`: the test that
runs it fails with the import error. A module with no test in it is listed
as `EMPTY x11.test_name`, which CTest makes a failing test. Either way the
module shows up in ctest's results instead of being left out.
"""

import contextlib
import importlib
import os
import sys
import unittest

TESTS_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def classes_with_tests(module):
    """The TestCase classes defined in `module` (not imported into it) that
    have at least one test, in the order the file defines them."""
    loader = unittest.TestLoader()
    for value in vars(module).values():
        if (isinstance(value, type) and issubclass(value, unittest.TestCase)
                and value.__module__ == module.__name__
                and loader.loadTestsFromTestCase(value).countTestCases()):
            yield value


def listing(package):
    """(kind, name) for each test of the folder tests/<package>."""
    folder = os.path.join(TESTS_DIR, package)
    names = sorted(entry[:-3] for entry in os.listdir(folder)
                   if entry.startswith("test_") and entry.endswith(".py"))
    for name in names:
        module_name = f"{package}.{name}"
        try:
            module = importlib.import_module(module_name)
        except Exception as error:  # reported by the test that runs the module
            print(f"{module_name}: {type(error).__name__}: {error}", file=sys.stderr)
            yield "RUN", module_name
            continue
        classes = list(classes_with_tests(module))
        if not classes:
            yield "EMPTY", module_name
        for test_class in classes:
            yield "ROOT" if getattr(test_class, "NEEDS_ROOT", None) else "RUN", f"{module_name}.{test_class.__name__}"


def main(package):
    # What a module prints while it is imported must not pass for a test.
    with contextlib.redirect_stdout(sys.stderr):
        entries = list(listing(package))
    for kind, name in entries:
        print(kind, name)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: python3 -m support.list_tests FOLDER")
    main(sys.argv[1])
