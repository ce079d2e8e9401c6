#!/usr/bin/env bash
# Draws every view of a level, or the shell's screens, small, into one contact
# sheet (the views are shot by escape-play scripts, the sheet is put together
# by ImageMagick's montage):
#   scripts/gallery.sh N        build/gallery/level-NN.png: title, how to play,
#                               every room of the level, the score screen
#   scripts/gallery.sh shell    build/gallery/shell.png: the menu screens and panels
#   scripts/gallery.sh readme   docs/room.png and docs/level-select.png, the
#                               two pictures at the top of the README
# Builds what it needs first. GALLERY_BUILD_DIR picks the build folder (build).
#
# A room is shot where the level's playthrough first reaches it, so the bar
# holds what a player holds by then; a room the playthrough never reaches is
# walked to from the start; one neither way reaches shows as an empty tile.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=$(realpath -m "${GALLERY_BUILD_DIR:-build}")
export ESCAPE_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

usage() {
    echo "usage: scripts/gallery.sh N|shell|readme   (N a level number, 1-30)" >&2
    exit 2
}
[ $# -eq 1 ] || usage
MODE=$1
case "$MODE" in
    shell | readme) ;;
    *[!0-9]* | "") usage ;;
    *) if [ "$((10#$MODE))" -lt 1 ] || [ "$((10#$MODE))" -gt 30 ]; then usage; fi ;;
esac
command -v montage >/dev/null || {
    echo "gallery: ImageMagick's montage is missing; run scripts/setup.sh" >&2
    exit 1
}

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD" -j"$(nproc)" --target escape-play escape-compile level_movies shell_data pictures >/dev/null
PLAY=$BUILD/app/escape-play
OUT=$BUILD/gallery
mkdir -p "$OUT"

FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
# One tile per shot, a fifth of the shot's size across, labelled under it.
sheet() {  # sheet OUT.png TITLE LABEL FILE [LABEL FILE]...
    local out=$1 title=$2
    shift 2
    local args=()
    while [ $# -ge 2 ]; do
        if [ -s "$2" ]; then
            args+=(-label "$1" "$2")
        else
            args+=(-label "$1 (not reached)" "xc:#2a2d36")
        fi
        shift 2
    done
    montage -font "$FONT" -pointsize 13 -fill '#e8e8e8' -background '#14161c' \
        -title "$title" -size 800x480 "${args[@]}" \
        -tile 6x -geometry 320x192+6+6 "$out"
}

# Runs scripts in one escape-play call; a failing script is logged, not fatal
# (its shots are the ones missing from the sheet).
run_scripts() {  # run_scripts LOG SCRIPT...
    local log=$1
    shift
    "$PLAY" "$@" >"$log" 2>&1 || grep '^FAIL' "$log" | sed 's/^/gallery: /' >&2 || true
}

level_sheet() {
    local n=$((10#$1))
    local nn
    nn=$(printf '%02d' "$n")
    local movie=$BUILD/data/movies/level-$n
    local folder
    folder=$(find levels -maxdepth 1 -name "$nn-*" -type d | head -1)
    [ -f "$movie" ] || {
        echo "gallery: level $n has no movie in $BUILD/data/movies" >&2
        exit 1
    }
    local work=$OUT/work/level-$nn
    rm -rf "$work"
    mkdir -p "$work"

    local listing name
    listing=$("$BUILD/engine/escape-compile" rooms "$movie")
    name=$(awk -F'\t' '$1 == "level" { print $3 }' <<<"$listing")
    local -a rooms titles
    mapfile -t rooms < <(awk -F'\t' '$1 == "room" { print $2 }' <<<"$listing")
    mapfile -t titles < <(awk -F'\t' '$1 == "room" { print $3 }' <<<"$listing")

    # The title and how-to-play screens.
    cat >"$work/screens.play" <<EOF
movie $movie
expect label start
shot $work/title.png
tap playbtn
expect label inst
shot $work/instructions.png
EOF
    local scripts=("$work/screens.play")

    # The playthrough, shooting each room the first time it shows and the
    # score once it has counted up (before Continue). Its own shots are left
    # out; its `movie level.yaml` loads the built movie instead.
    if [ -n "$folder" ] && [ -f "$folder/playthrough.play" ]; then
        awk -v movie="$movie" -v work="$work" -v rooms="${rooms[*]}" '
            BEGIN { n = split(rooms, r, " "); for (i = 1; i <= n; ++i) room[r[i]] = 1 }
            function flush() { if (pending != "") { print "shot " work "/room-" pending ".png"; pending = "" } }
            {
                line = $0; sub(/^[ \t]+/, "", line)
                if (line ~ /^expect / || line ~ /^#/ || line == "") {
                    if (line == "expect label gover") gover = 1
                    else if (line ~ /^expect label /) want($3)
                    if (line !~ /^#/ && line != "") print line
                    next
                }
                flush()
                if (line ~ /^shot /) next
                if (gover && !scored && line ~ /^tap continueBtn/) { print "shot " work "/score.png"; scored = 1 }
                if (line == "movie level.yaml") line = "movie " movie
                print line
                if (line ~ /^visit /) want($2)
            }
            function want(label) { if ((label in room) && !(label in seen)) { seen[label] = 1; pending = label } }
            END { flush(); if (gover && !scored) print "shot " work "/score.png" }
        ' "$folder/playthrough.play" >"$work/route.play"
        scripts+=("$work/route.play")
    fi
    run_scripts "$work/play.log" "${scripts[@]}"

    # Rooms the playthrough never showed: walked to from the start.
    local walks=() r
    for r in "${rooms[@]}"; do
        [ -s "$work/room-$r.png" ] && continue
        printf 'movie %s\ntap playbtn\ntap nextbtn\nidle\nvisit %s\nshot %s\n' \
            "$movie" "$r" "$work/room-$r.png" >"$work/walk-$r.play"
        walks+=("$work/walk-$r.play")
    done
    [ ${#walks[@]} -eq 0 ] || run_scripts "$work/walk.log" "${walks[@]}"

    local tiles=("title" "$work/title.png" "how to play" "$work/instructions.png") i
    for i in "${!rooms[@]}"; do
        tiles+=("${rooms[$i]}  ${titles[$i]}" "$work/room-${rooms[$i]}.png")
    done
    tiles+=("score" "$work/score.png")
    sheet "$OUT/level-$nn.png" "Level $n: $name" "${tiles[@]}"
    echo "$OUT/level-$nn.png"
}

# The shell's screens as a player meets them, then a level's panels.
shell_script() {  # shell_script FOLDER
    local w=$1
    cat <<EOF
service network off
app
wait 1500
shot $w/splash.png
wait 3000
expect screen splash
shot $w/offline.png
service network on
wait 3000
expect screen mainpage
shot $w/main-page.png
tap moreGamesOpener
shot $w/more-games.png
tap moregamespanel.close_bt
tap play_btnm
wait 100
$(for k in 1 2 3; do printf 'tap prevlevel\nwait 600\n'; done)
shot $w/level-select-1.png
$(for k in 2 3 4 5; do printf 'tap nextlevel\nwait 600\nshot %s/level-select-%d.png\n' "$w" "$k"; done)
tap earn_bt
shot $w/offers.png
tap purchasepanel.mc1
shot $w/spin.png
tap spinPanel.close_bt
tap purchasepanel.close_bt
tap rewardmc.reward_btn
shot $w/reward.png
tap reward_coin.reward_no
back
shot $w/exit-dialog.png
tap gamesClose_mc.no_btn
level 1
wait 100
shot $w/game.png
visit p13
tap optionbt.hint_mc
shot $w/hint-box.png
tap hintbox.opt.btnok
shot $w/hint.png
tap hintboxpanel.close_bt
tap optionbt.mc.Menu_bt
shot $w/options.png
tap walkBtn
shot $w/walkthrough.png
EOF
}

shell_sheet() {
    local work=$OUT/work/shell
    rm -rf "$work"
    mkdir -p "$work"
    shell_script "$work" >"$work/shell.play"
    run_scripts "$work/play.log" "$work/shell.play"
    local tiles=() s
    for s in splash offline main-page more-games level-select-1 level-select-2 level-select-3 \
        level-select-4 level-select-5 offers spin reward exit-dialog game hint-box hint options walkthrough; do
        tiles+=("${s//-/ }" "$work/$s.png")
    done
    sheet "$OUT/shell.png" "The shell" "${tiles[@]}"
    echo "$OUT/shell.png"
}

# The README's pictures at half size: a room of level 1 as its playthrough
# first shows it (p4, the attic, has a few items in the bar by then) and the
# first page of the level select.
README_ROOM=p1
readme_pictures() {
    local work=$OUT/work/readme
    rm -rf "$work"
    mkdir -p "$work"
    level_sheet 1 >/dev/null
    shell_script "$work" >"$work/shell.play"
    run_scripts "$work/play.log" "$work/shell.play"
    local room=$OUT/work/level-01/room-$README_ROOM.png
    for f in "$room" "$work/level-select-1.png"; do
        [ -s "$f" ] || {
            echo "gallery: $f was not shot" >&2
            exit 1
        }
    done
    mkdir -p docs
    # Without time stamps, so a picture that did not change makes the same file.
    local same=(-strip -define "png:exclude-chunks=date,time" -geometry 400x240+0+0)
    montage "$room" "${same[@]}" docs/room.png
    montage "$work/level-select-1.png" "${same[@]}" docs/level-select.png
    echo "$ROOT/docs/room.png"
    echo "$ROOT/docs/level-select.png"
}

case "$MODE" in
    shell) shell_sheet ;;
    readme) readme_pictures ;;
    *) level_sheet "$MODE" ;;
esac
