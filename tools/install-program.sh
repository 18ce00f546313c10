#!/usr/bin/env bash
# Installs a build into the program's folder, as an installer would:
# the executable, the report layouts and, only when none is there yet, the
# delivered database. It registers the data source "Quarzel" for that database
# when the user has none; an existing data source is never touched.
#   tools/install-program.sh <build dir> <program folder>
set -euo pipefail
build="$1"
dir="$2"
mkdir -p "$dir/Report" "$dir/Export"
install -m 755 "$build/quarzel" "$dir/quarzel"
if [ -d "$build/Report" ]; then
    cp -f "$build"/Report/*.rpx "$dir/Report/" 2>/dev/null || true
fi
if [ ! -e "$dir/Quarzel.db" ]; then
    install -m 644 "$build/Quarzel.db" "$dir/Quarzel.db"
fi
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
