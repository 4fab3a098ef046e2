# test_stages.sh -- the stages of scripts/test.sh and the table of their
# results (sourced).

stageNames=()
stageTimes=()
stageResults=()
testStart=$SECONDS

# stage_result NAME: the result of the stage NAME so far ("passed", "FAILED",
# "not run ..."), empty if it has not run.
stage_result() {
  local i
  for i in "${!stageNames[@]}"; do
    [ "${stageNames[$i]}" = "$1" ] && { echo "${stageResults[$i]}"; return; }
  done
}

# stage NAME NEEDS COMMAND...: runs one stage unless the stage NEEDS (or "-"
# for none) failed or did not run, and notes its time and result.
stage() {
  local name=$1 needs=$2 started=$SECONDS result status
  shift 2
  echo "== $name"
  if [ "$needs" != - ] && [ "$(stage_result "$needs")" != passed ]; then
    result="not run: $needs did not pass"
    echo "== $name: $result"
  else
    "$@"
    status=$?
    if [ "$status" -eq 0 ]; then result=passed; else result="FAILED (status $status)"; fi
    echo "== $name: $result, $((SECONDS - started)) s (total $((SECONDS - testStart)) s)"
  fi
  stageNames+=("$name")
  stageTimes+=("$((SECONDS - started))")
  stageResults+=("$result")
}

# summary: the table of stages; false if any stage did not pass.
summary() {
  local i failed=0
  echo
  printf '%-56s %7s  %s\n' "stage" "time" "result"
  for i in "${!stageNames[@]}"; do
    printf '%-56s %5s s  %s\n' "${stageNames[$i]}" "${stageTimes[$i]}" "${stageResults[$i]}"
    [ "${stageResults[$i]}" = passed ] || failed=$((failed + 1))
  done
  printf '%-56s %5s s  %s\n' "all" "$((SECONDS - testStart))" \
    "$([ "$failed" -eq 0 ] && echo passed || echo "$failed of ${#stageNames[@]} stages did not pass")"
  [ "$failed" -eq 0 ]
}

# background NAME NEEDS COMMAND...: starts the work of stage NAME at the
# lowest priority, unless the stage NEEDS did not pass; finish_background NAME
# waits for it, shows its log and gives its status.
declare -A backgroundPids backgroundStarts
backgroundLogs=$(mktemp -d)
# Whatever is still running in the background ends with the test command.
kill_tree() {
  local child
  for child in $(pgrep -P "$1"); do kill_tree "$child"; done
  kill "$1" 2>/dev/null
}
end_background() {
  local pid
  for pid in "${backgroundPids[@]}"; do kill_tree "$pid"; done
  rm -rf "$backgroundLogs"
}
trap end_background EXIT
background_log() { echo "$backgroundLogs/${1//[^a-zA-Z]/-}.log"; }
background() {
  local name=$1 needs=$2
  shift 2
  [ "$needs" = - ] || [ "$(stage_result "$needs")" = passed ] || return 0
  echo "== $name: started beside the next stages, at the lowest priority"
  nice -n 19 "$@" >"$(background_log "$name")" 2>&1 &
  backgroundPids[$name]=$!
  backgroundStarts[$name]=$SECONDS
}
# renice_tree PID: the process and all it has started back to the normal
# priority (as root; otherwise they stay as they are).
renice_tree() {
  local child
  renice -n 0 -p "$1" >/dev/null 2>&1
  for child in $(pgrep -P "$1"); do renice_tree "$child"; done
}
# CTest done, the builds beside it go on at the normal priority.
background_at_normal_priority() {
  local pid
  for pid in "${backgroundPids[@]}"; do renice_tree "$pid"; done
}
finish_background() {
  local name=$1 status
  [ -n "${backgroundPids[$name]:-}" ] || { echo "$name was not started"; return 1; }
  # Waited for now: it no longer gives way to whatever else runs on the machine.
  renice_tree "${backgroundPids[$name]}"
  wait "${backgroundPids[$name]}"
  status=$?
  if [ "$status" -eq 0 ]; then tail -n 5 "$(background_log "$name")"; else tail -n 60 "$(background_log "$name")"; fi
  echo "($name: $((SECONDS - ${backgroundStarts[$name]})) s since it started)"
  return "$status"
}

build_game() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build build
}

# The golden replays again with the game built unoptimised: a game's course
# must not depend on how the compiler optimised it. The game program alone;
# its resources are the main build's.
golden_unoptimised() {
  mkdir -p build-o0
  cmake -S . -B build-o0 -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g" \
    -DZORVATTO_GAME_ONLY=ON >build-o0/configure.log || { cat build-o0/configure.log; return 1; }
  cmake --build build-o0 --target zorvatto &&
    ZORVATTO_GAME="$PWD/build-o0/zorvatto" bash tests/golden_replays.sh build
}

# The Debian packages, built once as Debian builds them (from the source
# release, hardened, their own test the golden replays); ctest checks them.
# They build beside the unoptimised replays, which play on one core.
golden_and_packages() {
  bash scripts/package.sh build/packages &
  local packages=$!
  local status=0
  golden_unoptimised || status=1
  wait "$packages" || status=1
  return "$status"
}

sanitizers() {
  finish_background "sanitizers' build" && bash scripts/sanitize.sh --assets-from build "$PWD/build-asan"
}

# A short run of every fuzz target over its seed corpus (clang, ASan, UBSan),
# two at a time, one a core.
fuzz_targets() {
  finish_background "fuzz targets' build" || return 1
  FUZZ_NO_BUILD=1 bash fuzz/run.sh 20 archive_open decompress roundtrip stage_script &
  local first=$!
  local status=0
  FUZZ_NO_BUILD=1 bash fuzz/run.sh 20 protected_file media settings board_upload || status=1
  wait "$first" || status=1
  return "$status"
}
