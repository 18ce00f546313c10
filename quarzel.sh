#!/usr/bin/env bash
# Quarzel! on Debian 12: one command sets up, builds and starts the program,
# another sets up, builds and runs every test.
#
#   ./quarzel.sh run    install the Debian packages, build, install into the
#                       program's folder ($QUARZEL_DIR, default ~/Quarzel), put
#                       it into the desktop's menu and start
#   ./quarzel.sh test   install the Debian packages, build and run all tests
#   ./quarzel.sh sanitize  the same, on a build with AddressSanitizer and
#                       UndefinedBehaviorSanitizer in a folder of its own
#                       (build-sanitize beside the build folder)
#   ./quarzel.sh fuzz   a short fuzz run of the settings file parser
#   ./quarzel.sh format-check  names the C++ files that .clang-format would
#                       change, and fails if there are any
#   ./quarzel.sh format formats every C++ file in place
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${QUARZEL_BUILD_DIR:-$here/build}"
program_dir="${QUARZEL_DIR:-$HOME/Quarzel}"

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-image-formats-plugins libqt6svg6 qt6-translations-l10n
    libsqlite3-dev sqlite3
    unixodbc unixodbc-dev odbcinst libsqliteodbc
    libgtest-dev libgmock-dev
    fonts-dejavu-core fonts-dejavu-extra adwaita-icon-theme elementary-xfce-icon-theme
    poppler-utils xvfb xauth
)

# Only for the tests: clang and its runtime build the settings store's fuzz target;
# LibreOffice's Writer (without its windows) reads the exported RTF back.
test_packages=(clang libclang-rt-14-dev libreoffice-writer-nogui locales)

# The regions whose C library numbers the tests use, besides C.UTF-8.
test_locales=(it_IT.UTF-8 en_US.UTF-8)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
    install_only "${packages[@]}" "$@"
}

install_only() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    as_root apt-get update -qq
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Generates the locales the system lacks, through /etc/locale.gen so that a
# later locale-gen keeps them.
generate_locales() {
    local missing=() l
    for l in "$@"; do
        locale -a 2>/dev/null | grep -ixF "${l%%.*}.utf8" >/dev/null || missing+=("$l")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    for l in "${missing[@]}"; do
        if grep -qxF "$l UTF-8" /etc/locale.gen 2>/dev/null; then
            :
        elif grep -qE "^# *${l//./\\.} UTF-8\$" /etc/locale.gen 2>/dev/null; then
            as_root sed -i -E "s/^# *(${l//./\\.} UTF-8)\$/\\1/" /etc/locale.gen
        else
            echo "$l UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
        fi
    done
    as_root locale-gen >/dev/null
    for l in "${missing[@]}"; do
        locale -a | grep -ixF "${l%%.*}.utf8" >/dev/null || {
            echo "locale $l was not generated" >&2
            exit 1
        }
    done
}

# The project's C++ files, as git knows them (the build folders are not among them).
cxx_files() {
    git -C "$here" ls-files -z -- '*.cpp' '*.h'
}

# build FOLDER [cmake options...]
build() {
    local folder="$1"
    shift
    cmake -S "$here" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$folder" -j "$(nproc)"
}

# Sets up, builds with the tests into the folder given (with the CMake options
# that follow) and runs every test there, headless.
run_tests() {
    local folder="$1"
    shift
    install_packages "${test_packages[@]}"
    generate_locales "${test_locales[@]}"
    build "$folder" -DQUARZEL_BUILD_TESTS=ON "$@"
    export QT_QPA_PLATFORM=offscreen
    cd "$folder"
    ctest --output-on-failure -j "$(nproc)"
}

case "${1:-}" in
run)
    install_packages
    build "$build" -DQUARZEL_BUILD_TESTS=OFF -DQUARZEL_BUILD_BENCH=OFF
    "$here/tools/install-program.sh" "$build" "$program_dir"
    "$here/tools/install-desktop-entry.sh" "$program_dir"
    exec "$program_dir/quarzel"
    ;;
test)
    run_tests "$build"
    ;;
sanitize)
    # Every test, the real program's included, on a build of its own with
    # AddressSanitizer and UndefinedBehaviorSanitizer: any finding fails its test.
    run_tests "$build-sanitize" -DQUARZEL_BUILD_BENCH=OFF -DQUARZEL_SANITIZE=ON
    ;;
format-check)
    # Every C++ file as the project's .clang-format has it: the files that
    # differ are named, and the command fails.
    install_only clang-format git
    cd "$here"
    unformatted=()
    while IFS= read -r -d '' f; do
        clang-format --style=file "$f" | cmp -s - "$f" || unformatted+=("$f")
    done < <(cxx_files)
    if [ ${#unformatted[@]} -gt 0 ]; then
        echo "not formatted as .clang-format says (./quarzel.sh format formats them):" >&2
        printf '  %s\n' "${unformatted[@]}" >&2
        exit 1
    fi
    ;;
format)
    # Formats every C++ file in place.
    install_only clang-format git
    cd "$here"
    cxx_files | xargs -0 -r clang-format --style=file -i
    ;;
fuzz)
    # A short run of the settings store's parser under libFuzzer (CI runs it).
    install_packages "${test_packages[@]}"
    cmake -S "$here" -B "$build-fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
        -DQUARZEL_BUILD_FUZZ=ON -DQUARZEL_BUILD_BENCH=OFF >/dev/null
    cmake --build "$build-fuzz" --target fuzz_inifile
    "$build-fuzz/tests/fuzz_inifile" -max_total_time="${QUARZEL_FUZZ_SECONDS:-20}" -max_len=4096 \
        2>&1 | tail -n 2
    ;;
*)
    echo "usage: $0 run|test|sanitize|fuzz|format-check|format" >&2
    exit 2
    ;;
esac
