#!/usr/bin/env bash
# Draws the program's pictures with ImageMagick and writes them to src/app/res:
#   app.ico          the application icon (16, 32 and 48 pixels): a padlock on a shield
#   folder.bmp       Browse button: an open yellow folder
#   lock-closed.bmp  Encrypt button: a closed padlock
#   lock-open.bmp    Decrypt button: an open padlock
# The button pictures are 16 x 16, 16 colours, on magenta (#FF00FF), which the
# window draws transparent. The outputs are committed; run this only to change them.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/src/app/res"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# Colours shared by the pictures.
outline_gold='#5A3C00'
gold='#F2C200'
gold_light='#FFE27A'
keyhole='#3A2A00'
steel_dark='#404040'
steel='#A0A0A0'
shield_edge='#0B2447'
shield='#1F5AA6'
shield_light='#3B7DD8'

# Button pictures: pixel art at their real size, without anti-aliasing, so the
# palette stays small and no pixel is blended with the magenta background.
button() {  # name, then the drawing arguments
  local name=$1
  shift
  convert -size 16x16 xc:'#FF00FF' +antialias -strokewidth 1 "$@" \
    -colors 16 -type Palette "BMP3:$out/$name.bmp"
}

button folder \
  -stroke "$outline_gold" -fill '#D9A400' -draw "polygon 0,2 4,2 5,3 12,3 12,13 0,13" \
  -stroke '#808080' -fill white -draw "rectangle 2,5 10,8" \
  -stroke "$outline_gold" -fill "$gold_light" -draw "polygon 3,7 15,7 12,13 0,13"

button lock-closed \
  -fill none -stroke "$steel_dark" -draw "path 'M 4,8 L 4,4 Q 4,1 7.5,1 Q 11,1 11,4 L 11,8'" \
  -stroke "$steel" -draw "path 'M 5,8 L 5,4 Q 5,2 7.5,2 Q 10,2 10,4 L 10,8'" \
  -stroke "$outline_gold" -fill "$gold" -draw "rectangle 2,7 13,14" \
  -stroke none -fill "$gold_light" -draw "rectangle 3,8 12,8" \
  -fill "$keyhole" -draw "rectangle 7,10 8,12"

# The shackle has swung out: one leg in the body, the other free beside it.
button lock-open \
  -fill none -stroke "$steel_dark" -draw "path 'M 8,8 L 8,4 Q 8,1 11.5,1 Q 15,1 15,4 L 15,6'" \
  -stroke "$steel" -draw "path 'M 9,8 L 9,4 Q 9,2 11.5,2 Q 14,2 14,4 L 14,6'" \
  -stroke "$outline_gold" -fill "$gold" -draw "rectangle 0,7 11,14" \
  -stroke none -fill "$gold_light" -draw "rectangle 1,8 10,8" \
  -fill "$keyhole" -draw "rectangle 5,10 6,12"

# Icon: drawn large and scaled down for 48 and 32 pixels; at 16 pixels a scaled
# drawing blurs into a blot, so that size is drawn pixel by pixel.
convert -size 256x256 xc:none \
  -stroke "$shield_edge" -strokewidth 10 -fill "$shield" \
  -draw "path 'M 128,14 L 226,46 L 226,118 C 226,180 184,222 128,244 C 72,222 30,180 30,118 L 30,46 Z'" \
  -stroke none -fill "$shield_light" \
  -draw "path 'M 128,30 L 212,57 L 212,118 C 212,170 178,206 128,228 Z'" \
  -fill none -stroke '#2B2B2B' -strokewidth 30 \
  -draw "path 'M 94,132 L 94,100 C 94,54 162,54 162,100 L 162,132'" \
  -stroke '#E6E6E6' -strokewidth 18 \
  -draw "path 'M 94,132 L 94,100 C 94,54 162,54 162,100 L 162,132'" \
  -stroke "$outline_gold" -strokewidth 8 -fill "$gold" -draw "roundrectangle 66,122 190,210 12,12" \
  -stroke none -fill "$keyhole" -draw "circle 128,154 128,167" \
  -draw "polygon 120,160 136,160 141,192 115,192" \
  "$work/icon-256.png"
for size in 48 32; do
  convert "$work/icon-256.png" -filter Lanczos -resize "${size}x${size}" "$work/icon-$size.png"
done
convert -size 16x16 xc:none +antialias -strokewidth 1 \
  -stroke "$shield_edge" -fill "$shield" -draw "polygon 7,0 8,0 15,2 15,8 12,12 8,15 7,15 3,12 0,8 0,2" \
  -stroke none -fill "$shield_light" -draw "polygon 8,1 14,3 14,8 11,12 8,14" \
  -fill none -stroke '#2B2B2B' -draw "path 'M 4,7 L 4,4 Q 4,1 7.5,1 Q 11,1 11,4 L 11,7'" \
  -stroke '#E6E6E6' -draw "path 'M 5,7 L 5,4 Q 5,2 7.5,2 Q 10,2 10,4 L 10,7'" \
  -stroke "$outline_gold" -fill "$gold" -draw "rectangle 3,7 12,12" \
  -stroke none -fill "$keyhole" -draw "rectangle 7,9 8,11" \
  "$work/icon-16.png"
convert "$work/icon-16.png" "$work/icon-32.png" "$work/icon-48.png" "$out/app.ico"

ls -l "$out"/app.ico "$out"/*.bmp
