#!/usr/bin/env bash
# Makes the manual's pictures (docs/manual/pictures/) with the built programs, as a new
# designer sees them: a fresh home, a copy of the sample game, a virtual X server, and
# the programs driven with the real keyboard and mouse. Never edit a picture by hand:
# change this script and run it again.
#
#   bash scripts/screenshots.sh [BUILD_DIR]      (default: build)
#
# Needs the Debian packages xvfb, xdotool and imagemagick (scripts/deps.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BIN=$ROOT/${1:-build}/bin
OUT=$ROOT/docs/manual/pictures
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "screenshots.sh: $tool is missing (bash scripts/deps.sh)" >&2; exit 1; }
done
[ -x "$BIN/zq7editor" ] || { echo "screenshots.sh: build the kit first (bash scripts/build.sh)" >&2; exit 1; }

WORK=$(mktemp -d /tmp/tarnvale-shots.XXXXXX)
XPID=""
EDITOR_PID=""
cleanup() {
  [ -n "$EDITOR_PID" ] && kill "$EDITOR_PID" 2>/dev/null || true
  [ -n "$XPID" ] && kill "$XPID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# A user of its own: settings, autosave and recovery stay in the work folder.
export HOME=$WORK/home
export XDG_CONFIG_HOME=$HOME/.config XDG_STATE_HOME=$HOME/.local/state
unset TARNVALE_REGISTRY QT_QPA_PLATFORM
mkdir -p "$XDG_CONFIG_HOME/Tarnvale" "$HOME/games"
GAME=$HOME/games/sample-game
cp -r "$ROOT/sample-game" "$GAME"
# The window's place and size, as a designer's settings keep them: every picture has
# the same frame.
W=1024 H=700
cat > "$XDG_CONFIG_HOME/Tarnvale/registry.ini" <<INI
[zq7editor]
left=0
top=0
width=$W
height=$H
INI

for n in $(seq 90 99); do
  [ -e /tmp/.X$n-lock ] || { DISPLAY_NUMBER=$n; break; }
done
export DISPLAY=:$DISPLAY_NUMBER
Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
XPID=$!
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.2; done
mkdir -p "$OUT"

# --- helpers -----------------------------------------------------------------------
pause() { sleep "${1:-0.6}"; }
key() { xdotool key --clearmodifiers "$@"; pause 0.4; }
typed() { xdotool type --delay 120 "$1"; pause; }
click() { xdotool mousemove "$1" "$2" click "${3:-1}"; pause; }
# The window whose title is $1, once it is shown.
window() { xdotool search --sync --onlyvisible --name "^$1\$" | head -n1; }
# shot NAME [X Y W H]: the editor's frame (or that part of the screen) as NAME.png.
shot() {
  local name=$1 x=${2:-0} y=${3:-0} w=${4:-$W} h=${5:-$H}
  pause 1
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$OUT/$name.png"
  echo "  $name.png"
}
# render NAME MAP: a map as zq7tool renders it in a job.
render() {
  "$BIN/zq7tool" render "$GAME" quest "$2" "$OUT/$1.png" --zoom 2
  echo "  $1.png"
}
start_editor() {
  (cd "$HOME" && exec "$BIN/zq7editor" "$@") >"$WORK/editor.log" 2>&1 &
  EDITOR_PID=$!
}
stop_editor() {
  kill "$EDITOR_PID" 2>/dev/null || true
  wait "$EDITOR_PID" 2>/dev/null || true
  EDITOR_PID=""
}
# The main window, ready on the project, with the keyboard.
MAIN="Tarnvale Game Editor - v0.9"
open_project() {
  start_editor "$GAME/quest.game"
  WIN=$(window "$MAIN")
  pause 3
  xdotool windowmove "$WIN" 0 0 windowsize "$WIN" $W $H windowfocus "$WIN"
  pause 1
}
# A dialog that closed leaves no window with the keyboard: the main window takes it.
focus_main() { xdotool windowfocus --sync "$WIN"; pause; }
# Places on the main window, measured on its 1024 x 700 frame.
MAP_X=420 MAP_Y=300          # a cell near the middle of the map
TREE_X=60 TREE_ROW1=154 ROW=17   # the element browser: its first row, a row's height

echo "Pictures into $OUT:"

# --- getting started: the project dialog on the game folder -------------------------
start_editor "$GAME"
DLG=$(window "Select project")
xdotool windowmove "$DLG" 0 0 windowfocus "$DLG"
pause 1
eval "$(xdotool getwindowgeometry --shell "$DLG")"
shot project-dialog 0 0 "$WIDTH" "$HEIGHT"
stop_editor

# --- the window, painting, regions, placing, properties, code, libraries ------------
open_project
# The wheel over the map steps through the maps: down to Village.
xdotool mousemove $MAP_X $MAP_Y click 5; pause; xdotool click 5; pause
# The overview came up by itself on the first, large map; the other pictures go without it.
click 1016 75
shot main-window

# The browser's first element in the group of row $1 (counted from 1): a double
# click opens the group, a click selects the row under it. (The arrow keys are the
# map's while the browser has the keyboard.)
row_y() { echo $((TREE_ROW1 + ($1 - 1) * ROW)); }
first_element() {
  xdotool mousemove $TREE_X "$(row_y "$1")" click --repeat 2 --delay 80 1; pause
  click $TREE_X "$(row_y $(($1 + 1)))"
}
key alt+f                    # Floors
first_element 2
key p                        # Rectangle
xdotool mousemove 330 240 mousedown 1; pause
xdotool mousemove 400 290; pause; xdotool mousemove 470 330; pause
shot painting
xdotool mouseup 1; pause

key r                        # Select
xdotool mousemove 330 240 mousedown 1; pause
xdotool mousemove 470 330; pause; xdotool mouseup 1; pause
key ctrl+c
key ctrl+v
xdotool mousemove 520 420; pause
shot regions
key Escape Escape
key b                        # back to the Pencil

key alt+i                    # Items
first_element 1
click $TREE_X "$(row_y 2)" 3 # a right click places one at the cursor
shot placing

key alt+s                    # Monsters
first_element 1
click $TREE_X "$(row_y 2)" 3
shot monsters

key alt+m                    # Maps: the map's own parameters at a cell
click $MAP_X $MAP_Y
click 610 340                # the grid
shot properties

key F10                      # Both: the code editor under the map
click 560 600                # into the event's code
key ctrl+End Return
typed "game."
pause 2
shot code-completion
key Escape
typed "fly();"               # a call the language does not know, for the check below

key F5                       # Lib mode
key alt+f
first_element 2
shot libraries
key F5

key alt+m
click 15 81                  # "New" over the zoom
typed "Cellar"
shot managing
key Escape
focus_main

key F7                       # Check project
shot problems

click 240 8                  # "View" > "Overview"
click 270 30
shot overview
click 375 8                  # the menu bar's "Help"
shot help-menu
key Escape
focus_main

key alt+x                    # the question of unsaved changes
shot saving
key n
stop_editor

# --- the launcher ------------------------------------------------------------------
(cd "$HOME" && exec "$BIN/Tarnvale" "$GAME") >"$WORK/launcher.log" 2>&1 &
EDITOR_PID=$!
LWIN=$(xdotool search --sync --onlyvisible --pid "$EDITOR_PID" | head -n1)
xdotool windowmove "$LWIN" 0 0
pause 2
eval "$(xdotool getwindowgeometry --shell "$LWIN")"
shot launcher 0 0 "$WIDTH" "$HEIGHT"
stop_editor

# --- zq7tool in a job ----------------------------------------------------------------
render ci-render Village
