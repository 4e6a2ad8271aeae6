#!/bin/sh
# Renders the application icon's PNGs from pvesk.svg (needs rsvg-convert,
# Debian package librsvg2-bin), then the Windows icon pvesk.ico from them.
# Run it again after editing the SVG.
set -eu
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" --format png \
    --output "pvesk-$size.png" pvesk.svg
done
python3 make-ico.py
