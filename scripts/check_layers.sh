#!/usr/bin/env bash
# The layers of the program, as its folders include one another. Lists every include that breaks them and
# fails when there is one; the tests run it (the check "layers").
#   data/                     the tables, the rules, the files: includes only data/
#   ui/                       what every window shares: includes only data/ and ui/
#   records/ reviews/ settings/ admin/ and the return dialog (desk/return_dialog.*): the windows that the desk
#                             opens; they take values in and hand their results out, and never include the desk
#                             (desk/main_window.h, its generated form ui_main_window.h, or any other desk/ file)
#   desk/                     the desk, which opens the windows and acts on what they hand back
#   app/                      the program
#   scripts/check_layers.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

found=0
# forbid WHY PATTERN ALLOWED FILE...: the includes of the files that match the extended regular expression
# PATTERN, except those of the header ALLOWED ("-" for none).
forbid() {
    local why=$1 pattern=$2 allowed=$3
    shift 3
    local hits
    hits=$(grep -HnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($pattern)" "$@" | grep -vF "\"$allowed\"" || true)
    if [ -n "$hits" ]; then
        printf '%s\n' "$hits" | sed "s|\$|   <- $why|"
        found=1
    fi
}

# sources FOLDER...: the C++ files of the folders that exist.
sources() {
    local dir
    for dir in "$@"; do
        if [ -d "$dir" ]; then find "$dir" -type f \( -name '*.cpp' -o -name '*.h' \); fi
    done | sort
}

mapfile -t data < <(sources data)
mapfile -t ui < <(sources ui)
mapfile -t windows < <(sources records reviews settings admin desk | grep -E '^(records|reviews|settings|admin)/|/return_dialog\.')

forbid "data/ includes only data/" '(app|ui|desk|records|reviews|settings|admin)/|ui_' - "${data[@]}"
forbid "ui/ includes only data/ and ui/" '(app|desk|records|reviews|settings|admin)/' - "${ui[@]}"
forbid "a window never includes the desk" '(app|desk)/|ui_main_window\.h' desk/return_dialog.h "${windows[@]}"

if [ "$found" -ne 0 ]; then
    echo "The layers are broken: a window takes values in and hands results out; the desk acts on them." >&2
    exit 1
fi
echo "layers: data < ui < windows < desk < app, none reached upwards ($(( ${#data[@]} + ${#ui[@]} + ${#windows[@]} )) files read)"
