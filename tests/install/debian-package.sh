#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks it: its files in
# their places, dependencies computed from the binaries, no lintian errors.
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/*.deb)

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/dulmo ./usr/libexec/dulmo/dulmo-keeper ./usr/libexec/dulmo/dulmo-qt.so \
            ./usr/share/applications/dulmo.desktop ./usr/share/man/man1/dulmo.1.gz \
            ./usr/share/doc/dulmo/copyright; do
  grep -qx "$path" <<<"$contents" || { echo "the package lacks $path" >&2; exit 1; }
done

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libqt6widgets6; do
  grep -q "$library" <<<"$depends" || { echo "Depends lacks $library: $depends" >&2; exit 1; }
done

# The libraries linked into the programs come with their notices.
copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/dulmo/copyright)
for notice in "Bart Massey, Jamey Sharp, and Josh Triplett" "Copyright 1988, 1998  The Open Group" \
              "Copyright 1989, 1998  The Open Group"; do
  grep -qF "$notice" <<<"$copyright" || { echo "the copyright file lacks \"$notice\"" >&2; exit 1; }
done

errors=$(lintian --no-cfg "$deb" 2>/dev/null | grep '^E:' || true)
if [ -n "$errors" ]; then
  echo "lintian: $errors" >&2
  exit 1
fi
