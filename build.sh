#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Set-up, build and run on a Debian machine.
#   ./build.sh run [host options]  build, then show the host window on the sample schemes
#                                  (an offscreen screenshot, roamhost.png, without a display)
#   ./build.sh test                build plain and with ASan + UBSan + LSan on Qt 5, and plain on
#                                  Qt 6; run every test in each, then fuzz the scheme store
#                                  and the road readers for 70 s
#   ./build.sh bench               build optimised and run the benchmark program
#   ./build.sh format              format every C++ source with the pinned clang-format
#   ./build.sh check-format        fail when a C++ source is not formatted, or a source file
#                                  lacks its SPDX licence line (.ci/spdx.sh adds them)
# JOBS=n limits parallel build and test jobs (default: the cores, at most 6).
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ pkg-config qtbase5-dev qtbase5-dev-tools qt6-base-dev
          qttools5-dev qttools5-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
          qttranslations5-l10n qt6-translations-l10n
          libbenchmark-dev fonts-wqy-microhei clang libclang-rt-14-dev xvfb xauth
          ffmpeg clang-format-14 libqt6opengl6-dev libgl1-mesa-dri)
# The formatter is pinned: another clang-format version formats the same file differently.
clang_format=clang-format-14
cores=$(nproc)
jobs=${JOBS:-$((cores < 6 ? cores : 6))}
# The consumer projects that the tests build take the same limit.
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs

ensure_packages() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages. Run: sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build DIR [cmake options...]
# The configure output stays in DIR/configure.log; it is shown when configuring
# fails or warns.
build() {
    local dir=$1; shift
    mkdir -p "$dir"
    if ! cmake -S . -B "$dir" -G Ninja "$@" >"$dir/configure.log" 2>&1; then
        cat "$dir/configure.log" >&2
        echo "Configuring $dir failed (log: $dir/configure.log)" >&2
        exit 1
    fi
    if grep -q 'CMake [A-Za-z ]*Warning' "$dir/configure.log"; then
        cat "$dir/configure.log" >&2
    fi
    cmake --build "$dir" -j "$jobs"
}

# The C++ sources under version control (all of them outside a checkout).
cxx_sources() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z -- '*.cpp' '*.h'
    else
        find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0
    fi
}

run_tests() {
    local dir=$1
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

case "${1:-}" in
run)
    shift
    ensure_packages
    build build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
        exec build/release/bin/RoamHost "$@"
    fi
    echo "No display: writing a screenshot of the host window to roamhost.png"
    QT_QPA_PLATFORM=offscreen build/release/bin/RoamHost --screenshot roamhost.png "$@"
    echo "Wrote $(pwd)/roamhost.png"
    ;;
test)
    ensure_packages
    build build/debug -DCMAKE_BUILD_TYPE=Debug
    run_tests build/debug
    build build/sanitize -DCMAKE_BUILD_TYPE=Debug -DROAM_SANITIZE=ON -DROAM_BUILD_BENCHMARKS=OFF
    # Leak checking matches its Qt suppressions (Tests/lsan.supp, set per test by CTest)
    # against whole allocation stacks, hence the slow unwinder.
    ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:abort_on_error=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        run_tests build/sanitize
    build build/qt6 -DCMAKE_BUILD_TYPE=Debug -DROAM_QT_MAJOR=6
    run_tests build/qt6
    # The fuzz targets (libFuzzer), each for its share of 70 s: the scheme store, the road
    # project and LandXML readers with the drive generator. A finding stops the run with its input saved in
    # build/fuzz; new inputs collect in build/fuzz/corpus-NAME for the next run. Each starts
    # by replaying its seeds, the regression inputs of earlier runs among them.
    cmake -S Tests/Fuzz -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
    cmake --build build/fuzz -j "$jobs"
    fuzz() { # name seconds seeds...
        local name=$1 seconds=$2
        shift 2
        mkdir -p "build/fuzz/corpus-$name"
        if ! "build/fuzz/${name}_fuzzer" -max_total_time="$seconds" -dict="Tests/Fuzz/$name.dict" \
                -artifact_prefix=build/fuzz/ "build/fuzz/corpus-$name" "$@" \
                2> "build/fuzz/$name.log"; then
            tail -n 60 "build/fuzz/$name.log" >&2
            exit 1
        fi
        grep '^Done' "build/fuzz/$name.log"
    }
    fuzz store 30 Tests/Fuzz/corpus Examples
    fuzz road 20 Tests/Fuzz/road-corpus Examples
    fuzz landxml 20 Tests/Fuzz/landxml-corpus Examples
    ;;
bench)
    shift
    ensure_packages
    build build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DROAM_BUILD_BENCHMARKS=ON
    # The 3D view's OpenGL figures need an X server for the offscreen platform's GLX.
    if [ -z "${DISPLAY:-}" ]; then
        QT_QPA_PLATFORM=offscreen exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
            build/release/bin/RoamBenchmarks "$@"
    fi
    QT_QPA_PLATFORM=offscreen exec build/release/bin/RoamBenchmarks "$@"
    ;;
format)
    ensure_packages
    cxx_sources | xargs -0 "$clang_format" -i
    ;;
check-format)
    ensure_packages
    cxx_sources | xargs -0 "$clang_format" --dry-run -Werror
    .ci/spdx.sh --check
    ;;
*)
    sed -n '2,12p' "$0" >&2
    exit 2
    ;;
esac
