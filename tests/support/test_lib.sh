# test_lib.sh -- shared helpers of the whole-program test scripts (sourced).

passes=0
failures=0

# check NAME COMMAND...: runs the command and counts it as passed or failed.
check() {
  local name=$1
  shift
  if "$@"; then
    echo "ok: $name"
    passes=$((passes + 1))
  else
    echo "FAIL: $name"
    failures=$((failures + 1))
  fi
}

# make_root BUILD DIR [STAGES]: a game folder of its own (the game locks its
# folder, so tests that run side by side each need one), with the build's
# resources and, if given, the stage scripts of folder STAGES.
make_root() {
  local build=$1 root=$2 stages=${3:-}
  mkdir -p "$root/data"
  cp -r "$build/data/res" "$root/data/res"
  if [ -n "$stages" ]; then
    # An archive beside the folder would serve its own scripts instead:
    # the game folder's files are read loose.
    rm -f "$root/data/res/game.am"
    mkdir -p "$root/data/res/game"
    cp "$stages"/*.txt "$root/data/res/game/"
  fi
}

# write_pattern_input FILE: an input script that fires, steers and rests in
# turn every 50 frames for 30,000 frames; it keeps going after a game ends, so
# the score screen sees a fresh Shot and closes.
write_pattern_input() {
  python3 - "$1" <<'PY'
import sys
steps = ["-", "Z", "Z DOWN", "Z", "Z UP", "LEFT", "Z RIGHT"]
with open(sys.argv[1], "w") as out:
    for i in range(600):
        out.write(f"{i * 50} {steps[i % len(steps)]}\n")
PY
}

# finish: the closing line and the exit status.
finish() {
  echo "$passes passed, $failures failed"
  [ "$failures" -eq 0 ]
}
