#!/usr/bin/env bash
# The layers of the program, as its folders include one another. Lists every include that breaks them and
# fails when there is one; the tests run it (the check "layers").
#   data/                     the tables, the rules, the files: includes only data/, in layers of its own:
#     base/                   dates, conversions, money, errors, status words: includes only base/
#     db/                     the engine, the schema, the query object, the searches: base/ and db/
#     lending/ mail/ library/ school/ catalogue/
#                             the concerns: base/, db/, their own folder and the arrows of the table below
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

# The data layers: what each folder of data/ may include besides itself.
declare -A reaches=(
    [base]=""
    [db]="base"
    [library]="base db"
    [mail]="base db library"          # the SMTP login reads the settings files
    [lending]="base db library mail"  # the accrual reads the settings, the reminders go by mail
    [school]="base db library lending" # imports and the new school year back up first; statistics read payments
    [catalogue]="base db library"     # the catalogue list beside the settings; the MARC import backs up first
)
for folder in "${!reaches[@]}"; do
    mapfile -t inner < <(sources "data/$folder")
    [ ${#inner[@]} -gt 0 ] || continue
    others=()
    for other in "${!reaches[@]}"; do
        [[ "$other" == "$folder" || " ${reaches[$folder]} " == *" $other "* ]] || others+=("$other")
    done
    pattern="data/($(IFS='|'; echo "${others[*]}"))/|data/[a-z_]+\\.h"
    forbid "data/$folder/ includes only ${reaches[$folder]:+${reaches[$folder]// /\/, }/, }$folder/" "$pattern" - "${inner[@]}"
done

# The engine's handles are held in data/db/ alone (the error texts of data/base/ read its result codes only).
mapfile -t product < <(sources app data ui desk records reviews settings admin | grep -vE '^data/db/|^data/base/error_texts\.')
forbid "only data/db/ holds the engine" 'sqlite3\.h' - "${product[@]}"

forbid "data/ includes only data/" '(app|ui|desk|records|reviews|settings|admin)/|ui_' - "${data[@]}"
forbid "ui/ includes only data/ and ui/" '(app|desk|records|reviews|settings|admin)/' - "${ui[@]}"
forbid "a window never includes the desk" '(app|desk)/|ui_main_window\.h' desk/return_dialog.h "${windows[@]}"

if [ "$found" -ne 0 ]; then
    echo "The layers are broken: a window takes values in and hands results out; the desk acts on them." >&2
    exit 1
fi
echo "layers: data (base < db < library < mail < lending < school, catalogue) < ui < windows < desk < app, none reached upwards ($(( ${#data[@]} + ${#ui[@]} + ${#windows[@]} )) files read)"
