#!/usr/bin/env bash
# Fails on an include that goes against the layer order:
#   app, cli -> windows -> sequences -> params -> link -> config -> core
# (and app, cli -> the program session -> link)
# A file's layer comes from its folder; in the folders that hold both, windows are the
# frm*/Qt* files and the widget helpers (WidgetKit), and everything else is a sequence. The program session (app/ProgramSession)
# is the start-up wiring both front ends share. sim/ includes nothing from src/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=${1:-.}

# layer   may include (besides its own layer)
allowed() {
  case "$1" in
    core) echo "" ;;
    config) echo "core" ;;
    link) echo "config core" ;;
    params) echo "core" ;;
    session) echo "link config core" ;;
    sequences) echo "params link config core" ;;
    windows) echo "sequences params link config core" ;;
    cli) echo "session sequences params link config core" ;;
    app) echo "cli session windows sequences params link config core" ;;
  esac
}

# The layer of a path under src/ (folder/file), or "" for a path outside src/.
layer_of() {
  local path=$1 area file
  area=${path%%/*}
  file=${path##*/}
  case "$area" in
    core | config | link | params | cli | app)
      if [[ $area == config && $file == frm* ]]; then echo windows
      elif [[ $area == app && ( $file == ProgramSession* || $file == SettingsFolder* ) ]]; then echo session
      else echo "$area"; fi ;;
    ui | download | testbench | transceiver)
      if [[ $file == frm* || $file == Qt* || $file == WidgetKit* ]]; then echo windows
      else echo sequences; fi ;;
    *) echo "" ;;
  esac
}

status=0
while IFS= read -r -d '' src; do
  rel=${src#"$root"/src/}
  from=$(layer_of "$rel")
  [[ -z $from ]] && continue
  ok=" $from $(allowed "$from") "
  while IFS= read -r inc; do
    to=$(layer_of "$inc")
    [[ -z $to ]] && continue
    if [[ $ok != *" $to "* ]]; then
      echo "check-includes: $src ($from) includes \"$inc\" ($to)"
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$src")
done < <(find "$root/src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)

while IFS= read -r -d '' src; do
  if grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(core|config|link|params|ui|download|testbench|transceiver|cli|app)/' "$src"; then
    echo "check-includes: $src includes the program's code; the simulator stands alone"
    status=1
  fi
done < <(find "$root/sim" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)

[[ $status -eq 0 ]] && echo "check-includes: every include follows the layer order"
exit $status
