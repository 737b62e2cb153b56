#!/usr/bin/env bash
# Runs a command on an X display of its own: a virtual screen (Xvfb, on the first free display
# number, which it picks itself) with a window manager (openbox) on it, and Qt on the xcb
# platform. Both are ended when the command ends, however it ends; the command's exit code is
# this script's. Listing a GoogleTest program's tests needs no display.
#
#     tests/realwindow/on_own_display.sh build/test/tests/realwindow_tests --gtest_filter='Order*'
set -uo pipefail

for arg in "$@"; do
  [ "$arg" = "--gtest_list_tests" ] && exec "$@"
done
for tool in Xvfb openbox; do
  command -v "$tool" >/dev/null || { echo "on_own_display: $tool is missing (scripts/deps.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb=""; wm=""
finish() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  [ -n "$wm" ] && wait "$wm" 2>/dev/null
  [ -n "$xvfb" ] && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 143' TERM INT

# Xvfb writes the display number it took to the file once it accepts connections; that is
# waited for while it runs, at most 30 s (a busy machine starts it in far less).
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
started=$SECONDS
while [ ! -s "$work/display" ] && kill -0 "$xvfb" 2>/dev/null && [ $((SECONDS - started)) -lt 30 ]; do
  sleep 0.05
done
number=$(tr -dc '0-9' <"$work/display")
if [ -z "$number" ]; then
  echo "on_own_display: Xvfb gave no display number (it ended, or took over 30 s):" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$number"
# Qt on xcb loads D-Bus, whose one allocation lives to the exit; the sanitizer is told so.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/.." && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

# The window manager's own settings are left out: openbox's defaults are the desktop's.
HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
# The test program waits for the window manager to announce itself before its first window.

timeout -k 5 "${REALWINDOW_TIMEOUT:-170}" "$@"
