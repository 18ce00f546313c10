#!/usr/bin/env bash
# Installs a build into the program's folder, as an installer would:
# the executable, the report layouts and, only when none is there yet, the
# delivered database. It registers the data source "Quarzel" for that database
# when the user has none; an existing data source is never touched.
#   tools/install-program.sh <build dir> <program folder>
set -euo pipefail
build="$1"
mkdir -p "$2/Report" "$2/Export"
# The data source names the database by its full path.
dir="$(cd "$2" && pwd)"
case "$dir" in
*$'\n'* | *$'\r'*)
    echo "install-program: the program's folder must not hold a line break" >&2
    exit 1
    ;;
esac
install -m 755 "$build/quarzel" "$dir/quarzel"
# The program's icon, for its desktop entry.
install -m 644 "$(dirname "${BASH_SOURCE[0]}")/../resources/quarzel.png" "$dir/quarzel.png"
if [ -d "$build/Report" ]; then
    cp -f "$build"/Report/*.rpx "$dir/Report/" 2>/dev/null || true
fi
if [ ! -e "$dir/Quarzel.db" ]; then
    install -m 644 "$build/Quarzel.db" "$dir/Quarzel.db"
fi
# "odbcinst -q" looks among the user's and the system's data sources; "-i -s -h"
# writes a user data source (the user's ~/.odbc.ini, or $ODBCINI).
if ! odbcinst -q -s -n Quarzel >/dev/null 2>&1; then
    template="$(mktemp)"
    cat >"$template" <<INI
[Quarzel]
Description=Connessione per il software Quarzel
Driver=SQLite3
Database=$dir/Quarzel.db
INI
    odbcinst -i -s -h -f "$template" >/dev/null
    rm -f "$template"
fi
