#!/bin/sh
# Renders the application icon's PNGs from pvesk.svg (needs rsvg-convert,
# Debian package librsvg2-bin), in the sizes that sizes.txt lists (the build
# reads the same list), then the Windows icon pvesk.ico from them. Run it
# again after editing the SVG or the list.
set -eu
cd "$(dirname "$0")"
for size in $(cat sizes.txt); do
  rsvg-convert --width "$size" --height "$size" --format png \
    --output "pvesk-$size.png" pvesk.svg
done
python3 make-ico.py
