#!/usr/bin/env bash
# Fails on an include against the house's arrows, and on two files that include each other.
#
# Calls go one way: app, cli -> windows -> production -> sequences (tasks, download, testbench,
# transceiver) -> params -> link -> config -> core; records sits beside link; widgets serves
# windows only. A file's area comes from its folder; in a folder that holds both, the windows
# (frm*, Qt*) are an area of their own, "<folder>_gui". The program session (app/ProgramSession,
# app/SettingsFolder) is the start-up wiring both front ends share. sim/ includes nothing
# from src/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=${1:-.}

lower="params link config core records"
seqs="tasks download testbench transceiver"
# area            may include (besides its own area)
allowed() {
  case "$1" in
    core) echo "" ;;
    config) echo "core" ;;
    link) echo "config core" ;;
    params) echo "core" ;;
    records) echo "config core" ;;
    session) echo "link config core records" ;;
    tasks) echo "$lower" ;;
    download) echo "$lower" ;;
    testbench) echo "tasks $lower" ;;
    transceiver) echo "tasks $lower" ;;
    production) echo "$seqs $lower" ;;
    widgets) echo "params core" ;;
    config_gui) echo "widgets $lower" ;;
    download_gui) echo "download widgets $lower" ;;
    testbench_gui) echo "testbench tasks widgets $lower" ;;
    transceiver_gui) echo "transceiver tasks widgets $lower" ;;
    ui_gui) echo "config_gui download_gui testbench_gui transceiver_gui widgets production $seqs $lower" ;;
    cli) echo "session production $seqs $lower" ;;
    app) echo "cli session ui_gui config_gui widgets production $seqs $lower" ;;
  esac
}

# The area of a path under src/ (folder/file), or "" for a path outside src/.
area_of() {
  local path=$1 area file
  area=${path%%/*}
  file=${path##*/}
  case "$area" in
    core | link | params | records | tasks | production | widgets | cli) echo "$area" ;;
    app)
      if [[ $file == ProgramSession* || $file == SettingsFolder* ]]; then echo session
      else echo app; fi ;;
    config | download | testbench | transceiver | ui)
      if [[ $file == frm* || $file == Qt* ]]; then echo "${area}_gui"
      else echo "$area"; fi ;;
    *) echo "" ;;
  esac
}

status=0
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
while IFS= read -r -d '' src; do
  rel=${src#"$root"/src/}
  from=$(area_of "$rel")
  [[ -z $from ]] && continue
  ok=" $from $(allowed "$from") "
  while IFS= read -r inc; do
    to=$(area_of "$inc")
    [[ -z $to ]] && continue
    if [[ $ok != *" $to "* ]]; then
      echo "check-includes: $src ($from) includes \"$inc\" ($to)"
      status=1
    fi
    # One unit is a header and its source: folder/Name.
    echo "${rel%.*} ${inc%.*}" >>"$edges"
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$src")
done < <(find "$root/src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)

# Two units that include each other.
cycles=$(awk '$1 != $2 { e[$1 " " $2] = 1 }
  END { for (k in e) { split(k, p, " "); if ((p[2] " " p[1]) in e && p[1] < p[2]) print p[1] " <-> " p[2] } }' "$edges")
if [[ -n $cycles ]]; then
  while IFS= read -r c; do echo "check-includes: include cycle: $c"; done <<<"$cycles"
  status=1
fi

while IFS= read -r -d '' src; do
  if grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(core|config|link|params|records|tasks|production|widgets|ui|download|testbench|transceiver|cli|app)/' "$src"; then
    echo "check-includes: $src includes the program's code; the simulator stands alone"
    status=1
  fi
done < <(find "$root/sim" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)

[[ $status -eq 0 ]] && echo "check-includes: every include follows the layer order"
exit $status
