# Shared by scripts/run and scripts/test: the Debian packages the project
# needs, installed only when missing, and the build itself.

# To build the program.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libxcb1-dev libxcb-damage0-dev qt6-base-dev libfontconfig-dev libgtest-dev)
# The native Wayland backend: libwayland-client, the protocols' descriptions
# and wayland-scanner; Qt's own Wayland platform for the list window.
BUILD_PACKAGES+=(libwayland-dev libwayland-bin wayland-protocols qt6-wayland)
# To build the fuzz targets.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# To run it on a machine without a display, and to see Japanese text.
RUN_PACKAGES=(xvfb xauth xclip openbox wmctrl xdotool imagemagick fonts-ipafont-gothic)
# What the tests drive and read with: real X clients we did not write.
TEST_PACKAGES=(xvfb xauth xclip xsel xdotool openbox wmctrl x11-utils xfce4-settings xfce4-clipman dbus-daemon
               fonts-ipafont-gothic imagemagick python3-xlib
               desktop-file-utils xdg-utils libglib2.0-bin man-db groff-base lintian dpkg-dev debootstrap)
# The Windows build, cross-compiled and run under Wine, and its installer
# (NSIS); a Japanese locale gives Wine the code page 932, an English one 1252.
TEST_PACKAGES+=(g++-mingw-w64-x86-64-posix wine64 wine locales nsis)
# Real Wayland compositors, headless, with their Xwayland (tests/support/
# compositors.py, bench/compositors), the Wayland side's clipboard clients,
# D-Bus for kwin's and mutter's sessions and mutter's RemoteDesktop input;
# libwayland-dev for the pointer helper of the sway tests, and kwin's
# fake-input protocol (plasma-wayland-protocols) for the input helper of the
# kwin tests.
COMPOSITOR_PACKAGES=(sway kwin-wayland mutter weston xwayland wl-clipboard grim dbus python3-dbus python3-xlib
                     libwayland-dev plasma-wayland-protocols util-linux iproute2 x11-utils xdotool xfce4-clipman)
TEST_PACKAGES+=("${COMPOSITOR_PACKAGES[@]}")
TEST_LOCALES=(ja_JP.UTF-8 en_US.UTF-8)

project_root() { cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs those of the given packages that are not installed yet.
ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  # Two of our scripts started side by side (or another apt run) must not
  # fail on apt's locks: ours take turns through a lock file of their own,
  # and apt waits for anyone else's lock instead of giving up at once.
  as_root flock /var/lock/dulmo-packages.lock sh -c '
    apt-get -o DPkg::Lock::Timeout=600 update -qq &&
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "$@" >/dev/null
  ' sh "${missing[@]}" </dev/null
}

# Generates those of the given UTF-8 locales that are missing.
ensure_locales() {
  local name
  for name in "$@"; do
    locale -a 2>/dev/null | grep -qix "${name%.UTF-8}.utf8" && continue
    echo "Generating the locale $name" >&2
    as_root localedef -i "${name%.UTF-8}" -f UTF-8 "$name"
  done
}

# Configures and builds into build/ (incrementally after the first time).
# Quiet when the build succeeds; when it fails, the build's own output (the
# compiler's messages) goes to standard error and the caller sees status 1.
build_project() {
  local root log
  root=$(project_root)
  log=$(mktemp)
  if cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$log" 2>&1 &&
     cmake --build "$root/build" -j "$(nproc)" >>"$log" 2>&1; then
    rm -f "$log"
    return 0
  fi
  cat "$log" >&2
  rm -f "$log"
  echo "The build failed; its output is above." >&2
  return 1
}
