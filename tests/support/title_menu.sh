# title_menu.sh -- input-script lines that drive the title menu (sourced by
# test_lib.sh).
# shellcheck shell=bash
#
# Frame numbers are the program's frame counter: the splash runs in frames
# 0-114 and the first title starts in frame 115 (fade-in 115-129, attract
# phase from 130, where Shot opens the menu). A title menu opened by Shot in
# frame F opens in F+1 to F+10 and takes keys from F+11 on; a choice in frame
# C closes the panel in C+1 to C+10 and the title fades out in C+11 to C+25,
# so the chosen screen starts in C+26 (the sixth item, EXIT, ends the program
# in C+25). The title comes back in its fade-in whenever a screen is left, and
# its menu can then be opened again once the attract phase is reached.
#
# Every key is a tap: held for one frame, let go the next. The menu is opened
# in F (140 by default, in the first title's attract phase), the first step
# is taken in F+12 and each further one two frames later, and the item is
# chosen two frames after the last step (in F+12 when there is none). The six
# items, top to bottom:
#   1 play (the explanatory pages, then a game), 2 replays (the replay
#   browser), 3 configuration (the joypad), 4 music (the music room),
#   5 options, 6 exit.
# Up from the first item wraps round to the sixth.

# title_menu [--up|--down] ITEM [FRAME [SHOT]]: prints the lines that open the
# title menu with SHOT (a key of the input script, Z by default) in frame
# FRAME (140 by default), step to ITEM (a number 1-6 or its name above) and
# choose it with SHOT. The steps go the shorter way round: Down to items 2
# and 3, Up (through the wrap) to items 4-6; --up or --down chooses the way.
# For example `title_menu replays` prints
#   140 Z / 141 - / 152 DOWN / 153 - / 154 Z / 155 -   (one a line).
title_menu() {
  local way=""
  case ${1:-} in
    --up | --down) way=${1#--}; shift ;;
  esac
  local item=${1:-} frame=${2:-140} shot=${3:-Z}
  case $item in
    play) item=1 ;;
    replays) item=2 ;;
    configuration) item=3 ;;
    music) item=4 ;;
    options) item=5 ;;
    exit) item=6 ;;
    [1-6]) ;;
    *) echo "title_menu: no title menu item '$item'" >&2; return 2 ;;
  esac
  [ -n "$way" ] || { [ "$item" -le 3 ] && way=down || way=up; }
  local key steps
  if [ "$way" = down ]; then
    key=DOWN steps=$((item - 1))
  else
    key=UP steps=$(((7 - item) % 6))
  fi
  local at=$((frame + 12)) i
  echo "$frame $shot"
  echo "$((frame + 1)) -"
  for ((i = 0; i < steps; i++)); do
    echo "$at $key"
    echo "$((at + 1)) -"
    at=$((at + 2))
  done
  echo "$at $shot"
  echo "$((at + 1)) -"
}
