#!/bin/sh
# Renders the icon into the files that are committed beside it:
#   hicolor/<N>x<N>/apps/dulmo.png and hicolor/scalable/apps/dulmo.svg, for
#   the Linux desktop entry, and dulmo.ico, embedded in the Windows program.
# 16 and 24 pixels come from their own drawings, whose edges lie on whole
# pixels; every other size from dulmo.svg.
# Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert (imagemagick).
# Run it again after changing a drawing; the output is the same on every run.
set -eu
cd "$(dirname "$0")"

source_for() {
  case $1 in
    16) echo dulmo-16.svg ;;
    24) echo dulmo-24.svg ;;
    *) echo dulmo.svg ;;
  esac
}

for size in 16 24 32 48 64 128 256; do
  mkdir -p "hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" "$(source_for "$size")" -o "hicolor/${size}x${size}/apps/dulmo.png"
done
mkdir -p hicolor/scalable/apps
cp dulmo.svg hicolor/scalable/apps/dulmo.svg

# The sizes Windows asks for: the shell's small and large icons at 96 to
# 192 dpi, and 256 for the large views (stored as PNG inside the file).
ico_sizes="16 24 32 48 64 256"
set --
for size in $ico_sizes; do
  set -- "$@" "hicolor/${size}x${size}/apps/dulmo.png"
done
convert "$@" dulmo.ico
