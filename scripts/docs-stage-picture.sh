#!/bin/bash
# Makes docs/stage-people.png, the input of the guide's "Whole Body" picture: a room with no
# people (drawn here) in which scikit-image's two photographs of people (third_party/test-photos,
# unpacked by the setup) stand, each about a fifth of the picture's height, as performers far
# from the camera are.
set -euo pipefail
repo_root=$(cd "$(dirname "$0")/.." && pwd)
photos="$repo_root/third_party/test-photos"
ffmpeg -v error -y -f lavfi -i "color=c=0xB9AF9B:s=640x360:d=1" -i "$photos/astronaut.png" -i "$photos/camera.png" \
    -filter_complex "\
[0]drawbox=x=0:y=198:w=640:h=90:c=0x78695A:t=fill,drawbox=x=0:y=288:w=640:h=72:c=0x5F4832:t=fill,\
drawbox=x=269:y=43:w=102:h=108:c=0x96BEE6:t=fill,drawbox=x=550:y=162:w=70:h=144:c=0x463C37:t=fill[room];\
[1]scale=72:72:flags=area[a];[2]scale=72:72:flags=area,format=rgb24[c];[2]scale=90:90:flags=area,hflip,format=rgb24[d];\
[room][a]overlay=106:234[r1];[r1][c]overlay=384:234[r2];[r2][d]overlay=440:216,format=rgb24" \
    -frames:v 1 "$repo_root/docs/stage-people.png"
