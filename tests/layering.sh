#!/usr/bin/env bash
# Fails when a library's folder includes a header of a library it does not link, that is
# of a layer above it (the build gives every library the whole tree as include path, so
# the compiler would not notice).
#   layering.sh SOURCE_DIR LAYERS_FILE    check the tree
#   layering.sh --self-test LAYERS_FILE   check that an upward include is caught
# LAYERS_FILE, written by CMake: one line per library, its folder, then the folders of the
# libraries it links.
set -euo pipefail

# Prints every include in the folders of LAYERS_FILE under ROOT that leaves its layer.
upward_includes() {
    local root=$1 layers=$2 folder allowed file header dir
    while read -r folder allowed; do
        for file in "$root/$folder"/*.h "$root/$folder"/*.cpp; do
            [ -e "$file" ] || continue
            while read -r header; do
                dir=$(dirname "$header")
                [ "$dir" = "$folder" ] || [ "$dir" = . ] && continue
                # Only the project's own headers: Qt's and the system's have no folder here.
                [ -d "$root/$dir" ] || continue
                case " $allowed " in *" $dir "*) continue ;; esac
                echo "${file#"$root"/}: includes $header ($dir is not below $folder)"
            done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
        done
    done <"$layers"
}

if [ "$1" = --self-test ]; then
    layers=$2
    root=$(mktemp -d)
    trap 'rm -rf "$root"' EXIT
    # The lowest layer reaching up into the main window's folder.
    lowest=$(head -n 1 "$layers" | cut -d' ' -f1)
    highest=$(tail -n 1 "$layers" | cut -d' ' -f1)
    mkdir -p "$root/$lowest" "$root/$highest"
    echo '#include "'"$highest"'/Top.h"' >"$root/$lowest/Low.cpp"
    touch "$root/$highest/Top.h"
    found=$(upward_includes "$root" "$layers")
    [ -n "$found" ] || { echo "FAIL: $lowest including $highest was not caught"; exit 1; }
    echo "caught: $found"
    exit 0
fi

found=$(upward_includes "$1" "$2")
if [ -n "$found" ]; then
    echo "$found"
    exit 1
fi
echo "every library includes only its own layer and the layers it links ($(wc -l <"$2") libraries)"
