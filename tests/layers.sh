#!/bin/bash
# layers.sh -- every folder of src/ includes only itself and the folders below it.
#
# The order is the README's layout table: its src/ rows run from the top layer
# down to the ground. A quoted include of another folder must name one further
# down; only src/platform/ may include SDL or the operating system's headers.
# Each failure names the file and line. The script then checks itself: a
# copy of the tree with an upward include and a system header planted in it
# must fail, naming both.
#
# Usage: tests/layers.sh [BUILD]   (CTest passes its build folder, which this check does not need)
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")

check_tree() {
    local root=$1 status=0
    # The table's folder rows, top first: "| `src/app/` | ..." -> app
    mapfile -t order < <(sed -n '/^## Layout/,/^## /p' "$root/README.md" |
        sed -nE 's/^\| `src\/([a-z_]+)\/`.*/\1/p')
    if [ "${#order[@]}" -lt 2 ]; then
        echo "layers: $root/README.md has no layout table of src/ folders"
        return 1
    fi
    declare -A rank=()
    local i
    for i in "${!order[@]}"; do rank[${order[$i]}]=$(( ${#order[@]} - i )); done

    local dir name
    for dir in "$root"/src/*/; do
        name=$(basename "$dir")
        [ -n "${rank[$name]:-}" ] || { echo "layers: src/$name/ is not in the README's layout table"; status=1; }
    done
    local file
    for file in "$root"/src/*.cpp "$root"/src/*.h; do
        [ -e "$file" ] && { echo "layers: ${file#$root/} is outside every layer folder"; status=1; }
    done

    local from line text target
    while IFS=: read -r file line text; do
        from=${file#$root/src/}; from=${from%%/*}
        [ -n "${rank[$from]:-}" ] || continue
        if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([a-z_]+)/ ]]; then
            target=${BASH_REMATCH[1]}
            [ -n "${rank[$target]:-}" ] || continue
            if [ "${rank[$target]}" -gt "${rank[$from]}" ]; then
                echo "layers: ${file#$root/}:$line: src/$from/ includes src/$target/, which stands above it: $text"
                status=1
            fi
        elif [ "$from" != platform ] &&
            [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(SDL|sys/|unistd\.h|pwd\.h|fcntl\.h|dirent\.h|spawn\.h|signal\.h|emscripten) ]]; then
            echo "layers: ${file#$root/}:$line: only src/platform/ speaks to SDL and the operating system: $text"
            status=1
        fi
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include' "$root/src" --include='*.h' --include='*.cpp')
    return $status
}

self_test() {
    local scratch
    scratch=$(mktemp -d) || return 1
    trap 'rm -rf "$scratch"' RETURN
    cp -r "$root/src" "$root/README.md" "$scratch/"
    local victim
    victim=$(ls "$scratch"/src/archive/*.cpp | head -n 1)
    printf '#include "app/launch.h"\n' >>"$victim"
    printf '#include <unistd.h>\n' >>"$scratch/src/screens/title_screen.cpp"
    local out
    if out=$(check_tree "$scratch"); then
        echo "layers: self-test: a tree with an upward include passed"
        return 1
    fi
    local want
    for want in "src/${victim#$scratch/src/}:$(wc -l <"$victim"): src/archive/ includes src/app/" \
        "src/screens/title_screen.cpp:$(wc -l <"$scratch/src/screens/title_screen.cpp"): only src/platform/"; do
        grep -qF "$want" <<<"$out" || { echo "layers: self-test: no line naming \"$want\" in:"; echo "$out"; return 1; }
    done
}

check_tree "$root" || exit 1
self_test || exit 1
echo "layers: every include of src/ points down"
