# Shared by scripts/run and scripts/test: the Debian packages the project
# needs, installed only when missing, and the build itself.

# To build the program.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libxcb1-dev libxcb-damage0-dev qt6-base-dev libfontconfig-dev libgtest-dev)
# The native Wayland backend: libwayland-client, the protocols' descriptions
# and wayland-scanner; Qt's own Wayland platform for the list window.
BUILD_PACKAGES+=(libwayland-dev libwayland-bin wayland-protocols qt6-wayland)
# valgrind.h: a run under valgrind serves on in a plain fork (valgrind ends
# a process at a clone that shares its memory); tests/x11 runs dulmo under it.
BUILD_PACKAGES+=(valgrind)
# To build the fuzz targets: clang and its libFuzzer runtime, whose name
# carries clang's version (fuzz_packages names the release's).
FUZZ_PACKAGES=(clang)
# To run it on a machine without a display, and to see Japanese text.
RUN_PACKAGES=(xvfb xauth xclip openbox wmctrl xdotool imagemagick fonts-ipafont-gothic)
# What the tests drive and read with: real X clients we did not write.
TEST_PACKAGES=(xvfb xauth xclip xsel xdotool openbox wmctrl x11-utils xfce4-settings xfce4-clipman dbus-daemon
               fonts-ipafont-gothic imagemagick python3-xlib
               desktop-file-utils xdg-utils libglib2.0-bin man-db groff-base lintian dpkg-dev debootstrap)
# The Windows build, cross-compiled and run under Wine, and its installer
# (NSIS); a Japanese locale gives Wine the code page 932, an English one 1252;
# python3-yaml reads the winget manifests.
TEST_PACKAGES+=(g++-mingw-w64-x86-64-posix wine64 wine locales nsis python3-yaml)
# Real Wayland compositors, headless, with their Xwayland (tests/support/
# compositors.py, bench/compositors), the Wayland side's clipboard clients,
# D-Bus for kwin's and mutter's sessions and mutter's RemoteDesktop input;
# libwayland-dev for the pointer helper of the sway tests, and kwin's
# fake-input protocol (plasma-wayland-protocols) for the input helper of the
# kwin tests. kwin-wayland alone draws no title bar: the decoration that
# every KDE desktop has (Breeze's) gives its windows the close box the kwin
# tests click.
COMPOSITOR_PACKAGES=(sway kwin-wayland kwin-style-breeze mutter weston xwayland wl-clipboard grim dbus python3-dbus
                     python3-xlib libwayland-dev plasma-wayland-protocols util-linux iproute2 x11-utils xdotool
                     xfce4-clipman wtype)
TEST_PACKAGES+=("${COMPOSITOR_PACKAGES[@]}")
# The accessibility tree of the list window, read as a screen reader reads
# it: the AT-SPI registry and its bus, and its Python client.
TEST_PACKAGES+=(at-spi2-core python3-pyatspi gir1.2-atspi-2.0 dbus)
TEST_LOCALES=(ja_JP.UTF-8 en_US.UTF-8)

project_root() { cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd; }

# Runs a command as root (scripts/lib/as-root: directly as root, otherwise
# through sudo); the callers make sure first that they can (require_root).
as_root() {
  "$(project_root)/scripts/lib/as-root" "$@"
}

# Whether this script can get root: it is root, or sudo lets it in. Asks for
# sudo's password, once, where sudo wants one and there is a terminal to ask
# on, so that as_root and the tests (sudo -n) run without asking later; a
# refusal is kept, so that nobody is asked twice.
have_root() {
  [ "$(id -u)" -eq 0 ] && return 0
  [ "${DULMO_NO_ROOT:-}" = 1 ] && return 1
  if command -v sudo >/dev/null 2>&1; then
    sudo -n true 2>/dev/null && return 0
    [ -t 0 ] && sudo -v 2>/dev/null && return 0
  fi
  DULMO_NO_ROOT=1
  return 1
}

# What this user lacks to get root, in a few words.
root_refusal() {
  if ! command -v sudo >/dev/null 2>&1; then
    echo "run it as root, or install sudo and allow $(id -un) to use it"
  else
    echo "run it as root, or allow $(id -un) to use sudo (sudo refuses $(id -un) here)"
  fi
}

# Ends the script with one line when it can get no root for what it must do
# as root: require_root "install the Debian packages it lacks (...)".
require_root() {
  have_root && return 0
  echo "$(basename "$0") needs root or sudo to $1: $(root_refusal)" >&2
  exit 1
}

# apt's package lists, brought up to date under the install lock (below).
update_package_lists() {
  require_root "update apt's package lists"
  as_root flock /var/lock/dulmo-packages.lock apt-get -o DPkg::Lock::Timeout=600 update -qq </dev/null
}

# The release's default clang and its libFuzzer runtime, which is named after
# clang's version (libclang-rt-14-dev on Debian 12, libclang-rt-19-dev on 13):
# the version is the one the release's clang package depends on.
fuzz_packages() {
  local depends version
  depends=$(apt-cache depends clang 2>/dev/null | grep -E '^ *Depends: clang-[0-9]+$') || true
  if [ -z "$depends" ]; then
    update_package_lists
    depends=$(apt-cache depends clang 2>/dev/null | grep -E '^ *Depends: clang-[0-9]+$') || true
  fi
  version=$(printf '%s\n' "$depends" | sed -n 's/^ *Depends: clang-\([0-9]*\)$/\1/p' | head -n 1)
  if [ -z "$version" ]; then
    echo "This release's package lists have no clang package: the fuzz targets cannot be built" >&2
    return 1
  fi
  echo "${FUZZ_PACKAGES[@]}" "libclang-rt-$version-dev"
}

# Installs those of the given packages that are not installed yet.
ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  require_root "install the Debian packages it lacks (${missing[*]})"
  echo "Installing: ${missing[*]}" >&2
  # Two of our scripts started side by side (or another apt run) must not
  # fail on apt's locks: ours take turns through a lock file of their own,
  # and apt waits for anyone else's lock instead of giving up at once.
  as_root flock /var/lock/dulmo-packages.lock sh -c '
    apt-get -o DPkg::Lock::Timeout=600 update -qq &&
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "$@" >/dev/null
  ' sh "${missing[@]}" </dev/null
}

# Makes the given UTF-8 locales the Debian way: enabled in /etc/locale.gen,
# then generated by locale-gen. locale-gen runs again at every upgrade of
# glibc's locales package and makes only what /etc/locale.gen enables, so a
# locale made any other way would vanish then, maybe under a running suite.
# Under the install lock: a locales package that ensure_packages is setting
# up runs locale-gen too.
ensure_locales() {
  local missing=() name
  for name in "$@"; do
    locale -a 2>/dev/null | grep -qix "${name%.UTF-8}.utf8" &&
      grep -qx "$name UTF-8" /etc/locale.gen 2>/dev/null && continue
    missing+=("$name")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  require_root "make the locales it lacks (${missing[*]})"
  echo "Generating the locales: ${missing[*]}" >&2
  as_root flock /var/lock/dulmo-packages.lock sh -c '
    for name; do
      line="$name UTF-8"
      grep -qx "$line" /etc/locale.gen && continue
      pattern=$(printf "%s" "$line" | sed "s/[.]/[.]/g")
      if grep -qx "# *$pattern" /etc/locale.gen; then
        sed -i "s/^# *$pattern\$/$line/" /etc/locale.gen
      else
        echo "$line" >>/etc/locale.gen
      fi
    done
    locale-gen >/dev/null
  ' sh "${missing[@]}" </dev/null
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
