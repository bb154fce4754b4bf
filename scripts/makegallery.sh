#!/bin/sh
# Writes data/gallery from the table below: each entry's run recorded by flyby-headless
# --record, then timed as the window flies it at its default pace (10000 steps a second),
# so that a window or a GIF --by-time plays it at a pace to watch; gallery.txt, the names
# and captions in showing order; pictures.json, what each draws (scripts/gallerypictures.py);
# and docs/gallery.png, the contact sheet the build makes of them. The entries were found
# with flyby-headless --search and chosen by their pictures (docs/gallery.md).
#   scripts/makegallery.sh [BUILD-TREE]   (default build, configured and built)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:-$here/build}
headless=$tree/flyby-headless
out=$here/data/gallery
stops=""
for i in 1 2 3 4 5 6 7 8 9 10 11 12; do stops="$stops steps:1500 key:53"; done

# NAME|CLOCK|PLANETS|KEYS|CAPTION
entries="rosette-1|2785|1|steps:1000 key:52 steps:19000|Nudged sideways as it falls, the probe circles one planet in a rosette
eight-2|39610|2|steps:20000|One flight loops round two planets in a figure of eight
knot-3|1901|3|steps:40000|A single flight ties a ribbon round three planets
sunburst-1|39652|1|steps:200000|Three hundred falls through one planet make a sunburst
loops-2|42296|2|steps:30000|A chain of loops strung between two planets
tulip-1|2738|1|key:54 key:54 steps:40000|Two kicks to the right, and the turning orbit fills a tulip
hoop-3|1901|3|${stops# }|Stopped every 1500 steps, the probe falls again and again: a hoop
tangle-4|1452|4|steps:40000|Four planets tangle a ribbon and its strays
ribbon-1|788|1|key:56 steps:15000|One kick upward: a slowly turning orbit paints a striped ribbon
lens-2|1404|2|steps:500 key:54 steps:30000|One kick to the right, and the probe circles both planets in turn
whirl-5|556|5|steps:40000|A ribbon whirls through a field of five
bands-2|37150|2|steps:200000|One flight of 200 000 steps lays down bands of colour
fan-3|3000|3|steps:20000|Three planets throw trails out like a fan
mandala-1|2785|1|steps:1000 key:52 steps:119000|The rosette flown on until rings of colour fill it
twin-2|1000|2|steps:20000|Two planets trade a probe back and forth
cocoon-2|1701|2|steps:500 key:54 steps:30000|The same kick over another field winds a cocoon round two planets
lasso-3|2166|3|steps:40000|A lasso of colour thrown round three planets
field-5|6000|5|steps:20000|Five planets fill the screen with colour
scatter-7|5675|7|steps:40000|A ribbon and a scatter of trails among seven planets
crowd-12|2304|12|steps:40000|Twelve planets, and trails in every direction
swarm-20|956|20|steps:40000|A full table of twenty planets, swarming with trails"

rm -f "$out"/*.replay
list="# The gallery: NAME caption, one entry a line, in showing order (scripts/makegallery.sh)."
oldifs=$IFS
IFS='
'
for entry in $entries; do
  IFS='|' read -r name clock planets keys caption <<LINE
$entry
LINE
  "$headless" --clock "$clock" --keys "$keys" --record "$out/$name.tmp" -- "$planets"
  # key STEPS CODE MS: MS becomes the time of those steps at 10000 a second.
  awk '$1 == "key" { total += $2; $4 = int(total / 10) } { print }' "$out/$name.tmp" \
    > "$out/$name.replay"
  rm "$out/$name.tmp"
  list="$list
$name $caption"
done
IFS=$oldifs
printf '%s\n' "$list" > "$out/gallery.txt"
"$here/scripts/gallerypictures.py" "$headless"
# The build reads gallery.txt when it is configured: the new list makes the new sheet.
cmake "$tree" >/dev/null
cmake --build "$tree" --target gallerysheets -j4 >/dev/null
cp "$tree/gallery-sheet.png" "$here/docs/gallery.png"
