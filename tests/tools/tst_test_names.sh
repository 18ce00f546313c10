#!/usr/bin/env bash
# Every case of a parameterised test has a name of its own, so that a failing
# case can be named and run again: no case is known only by its index (or, in
# CTest, by a dump of its parameter's bytes).
set -euo pipefail
unnamed=()
for program in "$@"; do
    listing="$(QT_QPA_PLATFORM=offscreen "$program" --gtest_list_tests 2>/dev/null)"
    suite=""
    while IFS= read -r line; do
        if [[ "$line" != " "* ]]; then
            suite="${line%%.*}"
        elif [[ "$line" == *"GetParam()"* ]]; then
            name="${line#  }"
            name="${name%% *}"
            [[ "$name" =~ /[0-9]+$ ]] && unnamed+=("$(basename "$program"): $suite.$name")
        fi
    done <<<"$listing"
done
if [ ${#unnamed[@]} -gt 0 ]; then
    echo "cases named only by their index (give INSTANTIATE_TEST_SUITE_P a name generator):" >&2
    printf '  %s\n' "${unnamed[@]}" >&2
    exit 1
fi
