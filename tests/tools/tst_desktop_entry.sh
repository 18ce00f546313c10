#!/usr/bin/env bash
# The desktop entry names the program of its folder, even a folder whose name
# holds blanks, quotes, "$" or "%", and a second install replaces the first.
set -euo pipefail
tool="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
dir="$work/Le mie \"ditte\" \$HOME 100%"
mkdir -p "$dir"
XDG_DATA_HOME="$work/data" "$tool" "$dir"
XDG_DATA_HOME="$work/data" "$tool" "$dir"
entry="$work/data/applications/quarzel.desktop"
fail() { echo "FAIL: $*" >&2; cat "$entry" >&2; exit 1; }
[ "$(ls -A "$work/data/applications" | grep -c quarzel)" = 1 ] || fail "one entry expected"
grep -qx 'Name=Quarzel!' "$entry" || fail "Name"
grep -qx 'Type=Application' "$entry" || fail "Type"
grep -qxF "Path=$dir" "$entry" || fail "Path"
grep -qxF "Icon=$dir/quarzel.png" "$entry" || fail "Icon"
grep -qxF 'Exec="'"$work"'/Le mie \\"ditte\\" \\$HOME 100%%/quarzel"' "$entry" || fail "Exec"
