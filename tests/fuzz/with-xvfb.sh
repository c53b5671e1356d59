#!/bin/sh
# Runs a command against a private Xvfb: the server picks a free display and
# reports it through -displayfd, so runs side by side never share one. The
# server ends with the command, whatever its status. Its requests are kept to
# about 4 MiB (-maxbigreqsize 1), so a text just larger goes by INCR.
set -eu

report=$(mktemp)
trap 'rm -f "$report"' EXIT
Xvfb -displayfd 3 -nolisten tcp -maxbigreqsize 1 -screen 0 640x480x24 3>"$report" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$report"' EXIT

# Xvfb writes the display number once it accepts clients.
tries=0
while [ ! -s "$report" ] || ! grep -q '[0-9]' "$report"; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ] || ! kill -0 "$server" 2>/dev/null; then
    echo "with-xvfb: Xvfb did not start" >&2
    exit 1
  fi
  sleep 0.05
done

DISPLAY=":$(head -n 1 "$report")"
export DISPLAY
status=0
"$@" || status=$?
exit "$status"
