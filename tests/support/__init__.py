"""What the Python tests share: private X servers and desktops, the peers
that read the clipboard, a scripted X client.

    support.xsession   a private Xvfb per test (XTestCase), xclip and xsel
    support.requestor  a scripted X client for requests peers never make
    support.desktop    Xvfb with openbox and the list window (DesktopTestCase)
    support.compositors  real Wayland compositors, headless, with or without
                       Xwayland (CompositorTestCase); their helper programs
                       are built from tests/support/CMakeLists.txt

Every folder of tests (x11, qt, install, ...) is a package beside this one;
ctest puts tests/ on PYTHONPATH, so a test imports `from support.xsession
import XTestCase`. To add tests:

- a class: write it in a test_*.py module; ctest finds it the next time it runs.
- a module: add tests/<folder>/test_<what>.py.
- a folder: add tests/<folder>/ with an __init__.py that says what it tests and a
  CMakeLists.txt calling dulmo_discover_python_tests() (ENVIRONMENT for what its
  tests need to find), and add_subdirectory(<folder>) in tests/CMakeLists.txt.
  Fixtures more than one folder uses belong here.

Each class is one CTest named <folder>.<module>.<Class>. To run one without
ctest, from the project's root, after a build into build/:

    PYTHONPATH=tests /usr/bin/python3 -B -m unittest -v x11.test_one_shot.ExactText
"""
