#!/usr/bin/env bash
# The man page renders without warnings and has the sections a reader looks for.
set -euo pipefail
page=$1
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "man reports: $warnings" >&2
  exit 1
fi
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION "CLIPBOARD ON X11" "EXIT STATUS" ENVIRONMENT FILES; do
  grep -q "^$section" <<<"$text" || { echo "missing section: $section" >&2; exit 1; }
done
grep -q 'DISPLAY' <<<"$text"
