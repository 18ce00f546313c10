#!/usr/bin/env bash
# Puts Quarzel! into the desktop's menu: writes quarzel.desktop into the user's
# applications folder ($XDG_DATA_HOME/applications, by default
# ~/.local/share/applications), starting the program of the given folder with
# that folder as its working folder and the program's icon beside it.
#   tools/install-desktop-entry.sh <program folder>
set -euo pipefail
dir="$(cd "$1" && pwd)"
case "$dir" in
*$'\n'* | *$'\r'*)
    echo "install-desktop-entry: the program's folder must not hold a line break" >&2
    exit 1
    ;;
esac

# A desktop entry's string values escape "\" as "\\"; Exec also takes its
# argument between double quotes, inside which " ` $ and \ are escaped with "\",
# and a literal "%" is "%%".
value() { printf '%s' "$1" | sed -e 's/\\/\\\\/g'; }
exec_arg() {
    local quoted
    quoted="$(printf '%s' "$1" | sed -e 's/[\\"`$]/\\&/g' -e 's/%/%%/g')"
    value "\"$quoted\""
}

apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
entry="$apps/quarzel.desktop"
tmp="$(mktemp "$apps/.quarzel.desktop.XXXXXX")"
cat >"$tmp" <<DESKTOP
[Desktop Entry]
Type=Application
Version=1.0
Name=Quarzel!
GenericName=Gestione dei documenti
Comment=Fatture, DDT, preventivi, contatti, IVA e scadenzario
Exec=$(exec_arg "$dir/quarzel")
Path=$(value "$dir")
Icon=$(value "$dir/quarzel.png")
Terminal=false
Categories=Office;Finance;
StartupNotify=true
DESKTOP
chmod 644 "$tmp"
mv -f "$tmp" "$entry"
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$entry" || true
fi
if command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database -q "$apps" 2>/dev/null || true
fi
