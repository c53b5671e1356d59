#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks it the way Debian
# would: its files in their places, its fields, its dependencies, binaries
# built and stripped as dpkg-buildflags and dh_strip make them, reproducible
# times, and nothing from lintian but what the package's overrides explain.
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "$*" >&2; exit 1; }
# A tool's listing is kept whole before grep -q reads it: piped, grep's end at
# the first match breaks the pipe of a long listing, and pipefail takes the
# writer's SIGPIPE for a failed match.

# pack NAME UMASK: the package, built by a builder whose umask is UMASK.
pack() { (umask "$2" && cd "$build" && cpack -G DEB -B "$out/$1" >/dev/null 2>&1) && ls "$out/$1"/*.deb; }
deb=$(pack first 0002)

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/dulmo ./usr/libexec/dulmo/dulmo-list ./usr/libexec/dulmo/dulmo-keeper ./usr/libexec/dulmo/dulmo-qt.so \
            ./usr/share/applications/dulmo.desktop ./usr/share/icons/hicolor/scalable/apps/dulmo.svg \
            ./usr/share/icons/hicolor/16x16/apps/dulmo.png ./usr/share/icons/hicolor/48x48/apps/dulmo.png \
            ./usr/share/kio/servicemenus/dulmo.desktop ./usr/share/nemo/actions/dulmo.nemo_action \
            ./usr/share/man/man1/dulmo.1.gz ./usr/share/doc/dulmo/copyright \
            ./usr/share/doc/dulmo/changelog.Debian.gz ./usr/share/lintian/overrides/dulmo; do
  grep -qx "$path" <<<"$contents" || fail "the package lacks $path"
done

# The desktop entry names the icon that the package puts in the hicolor theme.
icon=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/dulmo.desktop | sed -n 's/^Icon=//p')
for size in scalable/apps/"$icon".svg 16x16/apps/"$icon".png 256x256/apps/"$icon".png; do
  grep -qx "./usr/share/icons/hicolor/$size" <<<"$contents" || fail "the entry's icon \"$icon\" lacks hicolor/$size"
done

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Section)" = x11 ] || fail "Section is $(field Section), not x11"
# Maintainer and Homepage are the build's (one setting each, in CMake), and
# the changelog is signed by the same Maintainer.
setting() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
[ "$(field Maintainer)" = "$(setting DULMO_MAINTAINER)" ] ||
  fail "Maintainer is \"$(field Maintainer)\", not the build's \"$(setting DULMO_MAINTAINER)\""
[ "$(field Homepage)" = "$(setting DULMO_HOMEPAGE)" ] ||
  fail "Homepage is \"$(field Homepage)\", not the build's \"$(setting DULMO_HOMEPAGE)\""
grep -q 'example\.' <<<"$(field Maintainer)" && fail "a placeholder Maintainer: $(field Maintainer)"
members=$(ar t "$deb")
grep -qx data.tar.xz <<<"$members" || fail "data is not xz-compressed: $(tr '\n' ' ' <<<"$members")"

# Each relation of Depends, one a line, alternatives as they are written.
relations=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ *$//')
has_relation() { grep -qxE "$1" <<<"$relations" || fail "Depends lacks \"$1\": $(field Depends)"; }
has_relation 'libc6 \(>= [0-9.]+\)'
has_relation 'libqt6widgets6 \(>= [0-9.]+\)'
has_relation 'libxcb1 \(>= [0-9.]+\)'
# Loaded at run time by the Wayland runs, so no binary names it.
has_relation 'libwayland-client0 \(>= 1\.20\)'
# The xcb platform plugin, which libqt6gui6 only recommends; and Japanese
# glyphs for the window's captions: IPA Gothic, or any other font that
# provides fonts-japanese-gothic.
has_relation 'qt6-qpa-plugins'
has_relation 'fonts-ipafont-gothic \| fonts-japanese-gothic'

tree=$out/tree
dpkg-deb -x "$deb" "$tree"
for binary in usr/bin/dulmo usr/libexec/dulmo/dulmo-list usr/libexec/dulmo/dulmo-keeper usr/libexec/dulmo/dulmo-qt.so; do
  sections=$(readelf -SW "$tree/$binary" | awk '$1 ~ /^\[/ {sub(/^\[ *[0-9]+\] */, ""); print $1}')
  for unneeded in .comment .note .symtab .debug_info .gnu_debuglink; do
    grep -qx -- "$unneeded" <<<"$sections" && fail "$binary keeps its $unneeded section"
  done
  dynamic=$(readelf -dW "$tree/$binary")
  grep -q 'FLAGS.*BIND_NOW' <<<"$dynamic" || fail "$binary is not linked with -z now"
done
# xcb comes from Debian's shared library, not a copy inside the binaries:
# each imports it, or loads libxcb.so.1 at run time (dlopen) as ours do.
for binary in usr/bin/dulmo usr/libexec/dulmo/dulmo-list usr/libexec/dulmo/dulmo-keeper; do
  imports=$(nm -D --undefined-only "$tree/$binary")
  grep -qw xcb_connect <<<"$imports" ||
    { grep -qw dlopen <<<"$imports" && grep -qa 'libxcb\.so\.1' "$tree/$binary"; } ||
    fail "$binary has its own copy of xcb"
done

# The binaries that carry GCC's C++ runtime linked in (they need no shared
# libstdc++) are the ones the copyright file says do, and Built-Using names
# the source package, at its exact version, of the static runtime that the
# build's compiler links.
copyright=$(sed -n '/^Comment:/,/^$/p' "$tree/usr/share/doc/dulmo/copyright" | tr -s ' \n' '  ')
# "a, b and c have GCC's C++ runtime": a, b and c, one a line.
static_runtime=$(sed -n "s/.*\. \(.*\) ha\(s\|ve\) GCC's C++ runtime.*/\1/p" <<<"$copyright" | sed 's/,* and /, /' | sed 's/, */\n/g')
for binary in "$tree"/usr/bin/* "$tree"/usr/libexec/dulmo/*; do
  name=$(basename "$binary")
  if readelf -dW "$binary" | grep -q 'NEEDED.*\[libstdc++\.so'; then
    grep -qxF -- "$name" <<<"$static_runtime" && fail "the copyright file says $name has the C++ runtime linked in, but it uses the shared one"
  else
    grep -qxF -- "$name" <<<"$static_runtime" || fail "$name has the C++ runtime linked in, which the copyright file does not say (it names: $(tr '\n' ' ' <<<"$static_runtime"))"
  fi
done
compiler=$(setting CMAKE_CXX_COMPILER)
owner=$(dpkg-query -S "$("$compiler" -print-file-name=libstdc++.a)" | sed 's/: .*//')
runtime=$(dpkg-query -W -f='${source:Package} (= ${source:Version})' "$owner")
[ "$(field Built-Using)" = "$runtime" ] || fail "Built-Using is \"$(field Built-Using)\", not the static runtime's source \"$runtime\""

# Every file time is the date of the latest changelog entry, and packing the
# same build again, by a builder with another umask, gives the same bytes.
zcat "$tree/usr/share/doc/dulmo/changelog.Debian.gz" >"$out/changelog"
epoch=$(dpkg-parsechangelog -l "$out/changelog" -S Timestamp)
[ "$(dpkg-parsechangelog -l "$out/changelog" -S Maintainer)" = "$(field Maintainer)" ] ||
  fail "the changelog is signed by $(dpkg-parsechangelog -l "$out/changelog" -S Maintainer), not the Maintainer"
stray=$(dpkg-deb --fsys-tarfile "$deb" | tar -t --full-time -v | awk -v when="$(date -u -d "@$epoch" '+%F %T')" \
          '$4 " " $5 != when {print $6}')
[ -z "$stray" ] || fail "files not dated $(date -u -d "@$epoch"): $stray"
# The modes are Debian's, not the builder's umask (0002 here): folders and
# programs rwxr-xr-x, other files rw-r--r--; and so are the .deb's members.
modes=$(dpkg-deb --fsys-tarfile "$deb" | tar -tv | awk '$1 !~ /^(drwxr-xr-x|-rwxr-xr-x|-rw-r--r--|lrwxrwxrwx)$/ {print $1, $6}')
[ -z "$modes" ] || fail "files whose modes the umask made: $modes"
members=$(ar tv "$deb" | awk '$1 != "rw-r--r--" {print $1, $NF}')
[ -z "$members" ] || fail "members of the .deb whose modes the umask made: $members"
touch "$build/bin/dulmo"
cmp -s "$deb" "$(pack second 0077)" || fail "packing the same build under the umasks 0002 and 0077 gave different packages"

report=$(lintian --no-cfg -i -I -E --pedantic "$deb" 2>&1 | grep -E '^[EWIPX]:' || true)
[ -z "$report" ] || fail "lintian: $report"
