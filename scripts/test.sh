#!/usr/bin/env bash
# Builds everything with the sanitizers on and runs every test suite in parallel.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCARVANTEL_SANITIZE=ON -DCARVANTEL_BENCH=ON >/dev/null
cmake --build build/test -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
if ! ctest --test-dir build/test -j"$(nproc)" --output-on-failure --timeout 300; then
    # A real-window case depends on the X server's and the window manager's timing, which the
    # whole parallel run loads; such a case alone gets one more run on its own. Any other
    # failure stands.
    failed=build/test/Testing/Temporary/LastTestsFailed.log
    if grep -qv ':realwindow_tests\.' "$failed"; then exit 1; fi
    echo "Real-window cases failed under the parallel run; running them once more on their own:"
    ctest --test-dir build/test --rerun-failed --output-on-failure --timeout 300
fi
