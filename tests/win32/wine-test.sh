#!/usr/bin/env bash
# dulmo.exe under Wine, driven and read by real clients: xclip reads what
# reaches the X clipboard through Wine's clipboard bridge, xdotool clicks and
# types on the Wine window, and the helpers in helpers/ look at the windows
# from the Windows side.
#
#   wine-test.sh list            the cases, one a line
#   wine-test.sh make_template   Wine's first boot, into DULMO_WINE_TEMPLATE
#   wine-test.sh CASE            one case, in its own prefix, wineserver, Xvfb
#
# A case is a function named case_NAME; CTest finds them through "list" (one
# test win32.NAME each), so adding a function adds the test.
#
# Environment: DULMO_EXE, DULMO_HELPERS, DULMO_WINE_TEMPLATE, DULMO_WINESERVER,
# and for the packages DULMO_PACKAGE_DIR and DULMO_VERSION.
set -euo pipefail

# Of Wine's own messages only its errors, which a passing case never
# prints: where Wine ends a process or gives it no window (a display it
# cannot open, no driver for a window), its reason is in the case's log;
# DULMO_WINEDEBUG=+all (or any channels) for more.
export WINEDEBUG=${DULMO_WINEDEBUG:--all,err+all}
# No Wine dialogs about missing Gecko or Mono: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
# The locale is the case's own, never the caller's (which may have none, as
# after `su -`): Wine takes from it how Unix file names are encoded and its
# ANSI code page. UTF-8 always, and C.UTF-8, which every Debian has, unless
# a case chooses a code page (use_code_page).
export LC_ALL=C.UTF-8
unset LANGUAGE

failures=0
script_path=$(readlink -f "${BASH_SOURCE[0]}")

check() {  # check WHAT EXPECTED ACTUAL
  if [ "$2" == "$3" ]; then
    echo "ok: $1"
  else
    echo "FAIL: $1: expected [$2], got [$3]" >&2
    failures=$((failures + 1))
  fi
}

fatal() {
  echo "FAIL: $*" >&2
  exit 1
}

# The launcher's status when Wine itself did not start the program, after
# the launcher's own tries (helpers/launch.cpp): not a result of the
# program's, so the case ends there and says so. A launch in a subshell (in
# the background, or in $(...)) tells the case's shell by a signal.
WINE_REFUSED=103
wine_refused() {
  fatal "Wine could not start a program (the line above says which and why): Wine's failure, not the program's"
}
trap wine_refused USR1

make_template() {
  rm -rf "$DULMO_WINE_TEMPLATE"
  # The first boot needs no display; each test brings its own.
  WINEPREFIX="$DULMO_WINE_TEMPLATE" DISPLAY= wine wineboot --init >/dev/null 2>&1 || true
  WINEPREFIX="$DULMO_WINE_TEMPLATE" "$DULMO_WINESERVER" --wait
  [ -f "$DULMO_WINE_TEMPLATE/system.reg" ] || fatal "wineboot made no prefix in $DULMO_WINE_TEMPLATE"
  echo "ok: Wine prefix ready"
}

# --- one session: prefix, X server, wineserver --------------------------------

work=""
xvfb=""

end_session() {
  if [ -n "$work" ]; then
    WINEPREFIX="$work/prefix" "$DULMO_WINESERVER" --kill 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
  fi
  return 0
}

# The template's programs and DLLs are shared through hard links (Wine never
# writes them); the files Wine does write, the registry among them, are copied.
# The links need the copy on the template's file system (start_session
# makes its folder beside the template: /tmp may be a tmpfs of its own).
copy_prefix() {
  cp -al "$DULMO_WINE_TEMPLATE" "$1"
  local file
  for file in "$DULMO_WINE_TEMPLATE"/* "$DULMO_WINE_TEMPLATE"/.update-timestamp; do
    [ -f "$file" ] && cp --remove-destination -p "$file" "$1/$(basename "$file")"
  done
}

start_session() {
  [ -f "$DULMO_WINE_TEMPLATE/system.reg" ] || fatal "no Wine prefix in $DULMO_WINE_TEMPLATE (run the wine_prefix test first)"
  work=$(mktemp -d "$(dirname "$DULMO_WINE_TEMPLATE")/wine-case.XXXXXX")
  trap end_session EXIT
  copy_prefix "$work/prefix"
  export WINEPREFIX="$work/prefix"
  mkfifo "$work/displayfd"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/displayfd" >/dev/null 2>&1 &
  xvfb=$!
  local number
  read -r -t 20 number <"$work/displayfd" || fatal "Xvfb did not start"
  export DISPLAY=":$number"
  # A persistent wineserver: Wine's desktop process, which serves the X
  # clipboard on behalf of Windows programs, must outlive each dulmo run.
  "$DULMO_WINESERVER" --persistent
  keep_desktop
  cd "$work"
}

# Wine's desktop stays open for the session, as Windows' desktop does (see
# helpers/stay.cpp); again after each restart of the wineserver.
keep_desktop() {
  wine "$DULMO_HELPERS/stay.exe" >"$work/stay" 2>&1 &
  local i
  for i in $(seq 200); do
    grep -q ready "$work/stay" && return 0
    sleep 0.1
  done
  fatal "the desktop could not be kept open: $(cat "$work/stay")"
}

# A new wineserver and desktop for the session's prefix: what Wine reads only
# as its desktop starts (the screen's dpi, from Wine 10 on) is read again.
restart_wine() {
  WINEPREFIX="$work/prefix" "$DULMO_WINESERVER" --kill
  "$DULMO_WINESERVER" --persistent
  keep_desktop
}

with_window_manager() {
  openbox --sm-disable >/dev/null 2>&1 &
  local i
  for i in $(seq 100); do
    wmctrl -m >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fatal "openbox did not start"
}

# --- driving dulmo -------------------------------------------------------------

# Starts dulmo.exe with exactly the command line given (bytes, not quoted
# again), through CreateProcessA in the launcher, as an ANSI program starts
# it; an optional show command.
launch() {  # launch COMMAND-LINE [SHOW-COMMAND]
  printf '%s' "$1" >"$work/command-line"
  launcher ansi "$DULMO_EXE" "$work/command-line" ${2:+"$2"}
}

# launch.exe with the arguments given: the program's exit status, or the
# case's end when Wine could not start the program. Wine's loader sometimes
# fails to start launch.exe itself, with status 1 and one line of its own
# (see helpers/launch.cpp): a launcher that never ran, and so started
# nothing, is started again, a few times.
launcher() {  # launcher ansi|wide PROGRAM COMMAND-LINE-FILE [SHOW-COMMAND]
  local status try
  for try in 1 2 3 4 5; do
    rm -f "$3.started"
    status=0
    timeout 60 wine "$DULMO_HELPERS/launch.exe" "$@" || status=$?
    [ -e "$3.started" ] && break
    echo "launch.exe did not start (status $status, try $try of 5)" >&2
    status=$WINE_REFUSED
  done
  if [ "$status" -eq "$WINE_REFUSED" ]; then
    [ "$BASHPID" -eq $$ ] && wine_refused
    kill -USR1 $$
    exit "$status"
  fi
  return "$status"
}

# The same through CreateProcessW, as Explorer and cmd start it: the line is
# UTF-8 here and reaches the program as UTF-16. An optional program instead
# of dulmo.exe.
launch_wide() {  # launch_wide COMMAND-LINE [PROGRAM]
  printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE >"$work/command-line"
  launch_units "${2:-$DULMO_EXE}"
}

# Starts PROGRAM with the UTF-16LE already in $work/command-line, which may
# hold any code units, lone surrogates too.
launch_units() {  # launch_units PROGRAM
  launcher wide "$1" "$work/command-line"
}

# Starts it in the background; $dulmo is the process and $work/status gets
# its exit status.
launch_in_background() {
  rm -f "$work/status"
  (
    status=0
    launch "$@" || status=$?
    echo "$status" >"$work/status"
  ) &
  dulmo=$!
}

# The exit status a run in the background writes to FILE, once it has
# ended; "running" when it has not ended within TENTHS tenths of a second.
status_in() {  # status_in FILE TENTHS
  local i
  for i in $(seq "$2"); do
    [ -s "$1" ] && { cat "$1"; return; }
    sleep 0.1
  done
  echo running
}

# The exit status of the run started in the background (launch_in_background).
wait_for_exit() { status_in "$work/status" 200; }

probe() { wine_output wine "$DULMO_HELPERS/probe.exe" "$@"; }
field() { sed -n "s/^$1=//p"; }  # field KEY < probe output

clipboard() { timeout 10 xclip -selection clipboard -o 2>/dev/null || echo "<nothing>"; }

# The clipboard once it equals EXPECTED, or what it holds after the bound.
clipboard_when() {
  local i text
  for i in $(seq 50); do
    text=$(clipboard)
    [ "$text" == "$1" ] && break
    sleep 0.1
  done
  printf '%s' "$text"
}

# An X client owns the clipboard with a known text; Wine's bridge takes it
# into the Windows clipboard as any X client's text.
put_sentinel() {
  printf '%s' "$1" | xclip -selection clipboard -i 2>/dev/null
  [ "$(clipboard_when "$1")" == "$1" ] || fatal "xclip could not take the clipboard"
}

click_at() {  # click_at "X Y" BUTTON COUNT
  # --sync: the click comes once the pointer is there.
  # shellcheck disable=SC2086
  xdotool mousemove --sync $1 click --repeat "$3" --delay 80 "$2"
}

# Another Windows program opens the clipboard and keeps it open; $holder is
# its process, which release_clipboard ends.
hold_clipboard() {
  wine "$DULMO_HELPERS/holdclip.exe" 60 >"$work/holder" 2>&1 &
  holder=$!
  local i
  for i in $(seq 200); do
    grep -q held "$work/holder" && return 0
    sleep 0.1
  done
  fatal "the helper could not hold the clipboard: $(cat "$work/holder")"
}

release_clipboard() {
  kill "$holder" 2>/dev/null || true
  wait "$holder" 2>/dev/null || true
}

# --- the cases -----------------------------------------------------------------

# Raw command lines and the text each must put on the clipboard. The program
# name on the line is whatever its starter writes.
case_one_argument_reaches_the_clipboard() {
  start_session
  local rows=(
    'dulmo.exe hello|hello'
    'dulmo.exe "two words"|two words'
    'dulmo.exe    "  padded  "   |  padded  '
    'dulmo.exe "C:\Program Files\"|C:\Program Files\'
    'dulmo.exe C:\a\b\\|C:\a\b\\'
    'dulmo.exe a"b c"d|ab cd'
    'dulmo.exe "unclosed run|unclosed run'
    'dulmo.exe first ""|first'
    'dulmo.exe "" second|second'
    'dulmo.exe """"third|third'
    'dulmo.exe --help|--help'
    '"C:\some where\dulmo.exe" /c|/c'
  )
  local row line expected status
  replaces_a_picture
  for row in "${rows[@]}"; do
    line=${row%%|*}
    expected=${row#*|}
    status=0
    launch "$line" || status=$?
    check "[$line] exits with 0" 0 "$status"
    check "[$line] copies [$expected]" "$expected" "$(clipboard_when "$expected")"
  done
}

# A picture on the clipboard, from an X client through Wine's bridge: the
# copy empties every format, so only the text is offered afterwards.
replaces_a_picture() {
  convert -size 4x4 xc:red png:"$work/picture.png"
  xclip -selection clipboard -t image/png -i "$work/picture.png" 2>/dev/null
  local i offered=no
  for i in $(seq 50); do
    timeout 10 xclip -selection clipboard -o -t TARGETS 2>/dev/null | grep -qx image/png && { offered=yes; break; }
    sleep 0.1
  done
  check "a picture is on the clipboard first" yes "$offered"
  launch 'dulmo.exe "after the picture"' || true
  check "the text replaces a picture" "after the picture" "$(clipboard_when 'after the picture')"
  local targets
  targets=$(timeout 10 xclip -selection clipboard -o -t TARGETS 2>/dev/null | grep -c '^image/' || true)
  check "no picture format is left" 0 "$targets"
}

# Runs that copy nothing: the text an X client put there stays.
case_no_argument_leaves_the_clipboard() {
  start_session
  local line status
  for line in 'dulmo.exe' 'dulmo.exe ""' 'dulmo.exe   ""  "" '; do
    put_sentinel "before [$line]"
    status=0
    launch "$line" || status=$?
    check "[$line] exits with 0" 0 "$status"
    check "[$line] leaves the clipboard" "before [$line]" "$(clipboard)"
  done
}

# Under a Japanese locale Wine's ANSI code page is 932: the command line is
# Shift-JIS, and CF_TEXT in that code page reaches X as the same characters.
# 表 and ソ end in the byte 0x5C, the backslash of ASCII; the ideographic
# space is two bytes above the ASCII space, so it does not split.
case_japanese_text_in_code_page_932() {
  export LC_ALL=ja_JP.UTF-8
  locale -a | grep -qi '^ja_JP.utf8$' || fatal "the locale ja_JP.UTF-8 is not generated"
  start_session
  local rows=(
    'dulmo.exe 日本語|日本語'
    'dulmo.exe "クリップボード 表ソ"|クリップボード 表ソ'
    'dulmo.exe 全角　空白|全角　空白'
    'dulmo.exe "表\"|表\'
  )
  local row line expected status
  for row in "${rows[@]}"; do
    line=${row%%|*}
    expected=${row#*|}
    status=0
    launch "$(printf '%s' "$line" | iconv -f UTF-8 -t CP932)" || status=$?
    check "[$line] exits with 0" 0 "$status"
    check "[$line] arrives whole" "$expected" "$(clipboard_when "$expected")"
  done
}

case_list_window_copies_the_double_clicked_entry() {
  export LC_ALL=ja_JP.UTF-8
  start_session
  put_sentinel "untouched"
  local entries=('alpha' '日本語 テキスト' 'alpha')
  local line='dulmo.exe' entry
  for entry in "${entries[@]}"; do line+=" \"$(printf '%s' "$entry" | iconv -f UTF-8 -t CP932)\""; done
  launch_in_background "$line"
  local window
  window=$(probe window) || fatal "no main window appeared"
  echo "$window"
  check "caption" "Dulmo" "$(field caption <<<"$window")"
  local frame dw dh cw ch
  read -r _ _ dw dh <<<"$(field desktop <<<"$window")"
  frame=$(field frame <<<"$window")
  check "frame: 529 x 411, centred on the desktop" "$(((dw - 529) / 2)) $(((dh - 411) / 2)) 529 411" "$frame"
  read -r cw ch <<<"$(field client <<<"$window")"
  check "the list fills the client area" "0 0 $cw $ch" "$(field list.rect <<<"$window")"
  check "single selection, unsorted, notifying" "notify single" "$(field list.style <<<"$window")"
  check "entries" "3|alpha|日本語 テキスト|alpha" \
    "$(field list.count <<<"$window")|$(field list.0 <<<"$window")|$(field list.1 <<<"$window")|$(field list.2 <<<"$window")"
  check "the clipboard is untouched at start" "untouched" "$(clipboard)"

  click_at "$(probe itempoint 1 | field point)" 1 2
  check "a double-click copies its entry" "日本語 テキスト" "$(clipboard_when '日本語 テキスト')"
  click_at "$(probe itempoint 0 | field point)" 1 2
  check "a second double-click replaces it" "alpha" "$(clipboard_when alpha)"
  xdotool key Down Down
  check "the keyboard moves the selection" "2" "$(probe window | field list.selected)"
  check "and copies nothing" "alpha" "$(clipboard)"

  local resized
  resized=$(probe resize 700 500)
  read -r cw ch <<<"$(field client <<<"$resized")"
  check "a resized frame" "700 500" "$(field frame <<<"$resized" | cut -d' ' -f3-)"
  check "the list follows the resize" "0 0 $cw $ch" "$(field list.rect <<<"$resized")"

  xdotool key alt+x
  check "Alt+X ends the program with 0" 0 "$(wait_for_exit)"
}

# The list from the keyboard: Enter (on the main keyboard and the keypad),
# Ctrl+C and Ctrl+Insert copy the selected entry as a double-click does,
# and nothing while none is selected; Shift+F10 and the Menu key open the
# shortcut menu on the selected entry.
case_list_window_keys() {
  start_session
  put_sentinel "untouched"
  launch_in_background 'dulmo.exe one two three four'
  probe window >/dev/null || fatal "no main window appeared"
  xdotool key Return ctrl+c
  check "nothing is copied without a selection" "untouched" "$(clipboard)"
  local key row=0 selected item popup
  for key in Return KP_Enter ctrl+c ctrl+Insert; do
    row=$(((row + 1) % 4))
    xdotool key Home $(for _ in $(seq "$row"); do echo Down; done)
    check "$key: entry $row selected" "$row" "$(probe window | field list.selected)"
    xdotool key "$key"
    selected=$(probe window | field list."$row")
    check "$key copies the selected entry" "$selected" "$(clipboard_when "$selected")"
  done
  for key in shift+F10 Menu; do
    xdotool key Home Down Down
    xdotool key "$key"
    popup=$(probe popup | field point) || fatal "$key opened no shortcut menu"
    item=$(probe itempoint 2 | field point)
    # The menu's top left is on the entry: its centre lies a little below.
    check "$key opens the menu on the selected entry" "yes" \
      "$(awk -v p="${popup#* }" -v i="${item#* }" 'BEGIN { print (p >= i && p <= i + 40) ? "yes" : "no: " p " " i }')"
    xdotool key Escape
  done
  xdotool key alt+x
  check "Alt+X ends the program with 0" 0 "$(wait_for_exit)"
}

# Each way to close the list window, under a window manager for the close box.
case_close_commands_end_the_program() {
  start_session
  with_window_manager
  local how
  for how in menu_bar shortcut_menu close_box; do
    launch_in_background 'dulmo.exe one two'
    probe window >/dev/null || fatal "no main window appeared"
    case $how in
      menu_bar) click_at "$(probe menupoint | field point)" 1 1 ;;
      shortcut_menu)
        click_at "$(probe listpoint | field point)" 3 1
        click_at "$(probe popup | field point)" 1 1
        ;;
      close_box) wmctrl -c Dulmo ;;
    esac
    check "the $how ends the program with 0" 0 "$(wait_for_exit)"
  done
}

# Another program keeps the clipboard open during a one-argument run: the
# error box, then the window stays open with an empty list.
case_held_clipboard_at_start_shows_the_error_box() {
  start_session
  put_sentinel "kept"
  hold_clipboard
  launch_in_background 'dulmo.exe lost'
  local box window
  box=$(probe errorbox Dulmo) || fatal "no error box titled Dulmo appeared"
  check "the error box's text" "クリップボードを開くことができません" "$(field text <<<"$box")"
  check "its one button" "OK" "$(field buttons <<<"$box")"
  check "it comes before the window appears" "hidden" "$(field main <<<"$box")"
  window=$(probe window) || fatal "no main window after the error box"
  check "the window stays open with an empty list" "0 normal" "$(field list.count <<<"$window") $(field state <<<"$window")"
  release_clipboard
  click_at "$(probe listpoint | field point)" 1 2
  check "a double-click on the empty list leaves the clipboard" "kept" "$(clipboard)"
  xdotool key alt+x
  check "the run that copied nothing ends with 1" 1 "$(wait_for_exit)"
  check "the clipboard kept its text" "kept" "$(clipboard)"
}

# In the list window, a copy while another program holds the clipboard shows
# the error box after the double-click, and the window goes on.
case_held_clipboard_at_double_click_keeps_the_window() {
  start_session
  put_sentinel "kept"
  launch_in_background 'dulmo.exe one two'
  probe window >/dev/null || fatal "no main window appeared"
  hold_clipboard
  click_at "$(probe itempoint 1 | field point)" 1 2
  local box
  box=$(probe errorbox Dulmo) || fatal "no error box titled Dulmo appeared"
  check "the error box's text" "クリップボードを開くことができません" "$(field text <<<"$box")"
  check "it comes over the open window" "visible" "$(field main <<<"$box")"
  check "the window stays with its entries" "2" "$(probe window | field list.count)"
  release_clipboard
  click_at "$(probe itempoint 0 | field point)" 1 2
  check "once the clipboard is free a double-click copies" "one" "$(clipboard_when one)"
  xdotool key alt+x
  check "the program ends with 0" 0 "$(wait_for_exit)"
}

# A one-argument run that can make no window, here because Wine has no
# display for it (its X screen does not exist): message-only windows still
# work, so the clipboard does, but neither the error box nor the main window
# can be made. The run still ends, and what the window would have said goes
# to standard error in one line each: with the clipboard held, the copy's
# error and the window's, status 1, the clipboard as it was; with the
# clipboard free, the copy, status 0, and the window's line.
case_run_without_a_window_says_why() {
  start_session
  put_sentinel "kept"
  local window_line="dulmo: cannot create a window (Windows error 1400)"
  # clipboard|status|clipboard afterwards|standard error
  local rows=(
    "held|1|kept|dulmo: クリップボードを開くことができません"$'\n'"$window_line"
    "free|0|lost|$window_line"
  )
  local row held status after lines ended
  for row in "${rows[@]}"; do
    IFS='|' read -r held status after _ <<<"$row"
    lines=${row##*|}
    [ "$held" == held ] && hold_clipboard
    printf '%s' 'dulmo.exe lost' >"$work/command-line"
    ended=0
    DISPLAY="$DISPLAY.9" launcher ansi "$DULMO_EXE" "$work/command-line" 2>"$work/stderr" || ended=$?
    check "[$held clipboard] the run ends with $status" "$status" "$ended"
    # Wine's own error lines about the missing display aside.
    check "[$held clipboard] it says why on standard error" "$lines" \
      "$(tr -d '\r' <"$work/stderr" | grep -Ev '^[0-9a-f]+:(err|fixme|warn|trace):' || true)"
    [ "$held" == held ] && release_clipboard
    check "[$held clipboard] the clipboard holds [$after]" "$after" "$(clipboard_when "$after")"
  done
}

# The show command its starter put in STARTUPINFO, as SW_ numbers: maximized
# and minimized are honoured, the others show the window normally. Each
# one-argument run still ends (a minimized window gets no paint of its own),
# and a list run's window is in the state asked for.
case_show_command_from_the_starter() {
  start_session
  local rows=('3|maximized' '2|minimized' '7|minimized' '0|normal' '5|normal')
  local row show state status
  for row in "${rows[@]}"; do
    show=${row%%|*}
    state=${row#*|}
    status=0
    launch "dulmo.exe shown-$show" "$show" || status=$?
    check "SW $show: the one-argument run ends with 0" 0 "$status"
    check "SW $show: and copies" "shown-$show" "$(clipboard_when "shown-$show")"
    launch_in_background 'dulmo.exe one two' "$show"
    check "SW $show: the list window is $state" "$state" "$(probe window | field state)"
    restart_wine
    wait "$dulmo" 2>/dev/null || true
  done
}

# The launcher itself, on a program Wine cannot start (none at that path):
# it tries again, then names the failure as Wine's, with a status of its own
# that launcher() ends a case with instead of taking it for the program's.
case_launcher_names_what_wine_did_not_start() {
  start_session
  printf '%s' 'nothing.exe' >"$work/command-line"
  local status=0 said
  said=$(timeout 60 wine "$DULMO_HELPERS/launch.exe" ansi 'C:\nothing.exe' "$work/command-line" 2>&1) || status=$?
  check "the launcher's status when Wine did not start the program" "$WINE_REFUSED" "$status"
  check "its line names Wine and the tries" "launch: Wine did not start C:\nothing.exe (error 2, 5 tries)" \
    "$(tr -d '\r' <<<"$said" | grep '^launch:')"
}

# --- text beyond the ANSI code page -------------------------------------------

# Wine takes its ANSI code page from the locale: 1252 for English, 932 for
# Japanese. Set before the session starts; checked once it runs.
use_code_page() {  # use_code_page 1252|932
  case $1 in
    1252) export LC_ALL=en_US.UTF-8 ;;
    932) export LC_ALL=ja_JP.UTF-8 ;;
  esac
  locale -a | grep -qix "${LC_ALL%.UTF-8}.utf8" || fatal "the locale $LC_ALL is not generated"
}

expect_code_page() {
  local acp
  acp=$(timeout 30 wine "$DULMO_HELPERS/cmdline.exe" | tr -d '\r' | field acp)
  [ "$acp" == "$1" ] || fatal "Wine's ANSI code page is [$acp], not $1"
}

clipread() { wine_output wine "$DULMO_HELPERS/clipread.exe" "$1"; }

# CF_UNICODETEXT once it holds UNITS, or what it holds after the bound.
unicode_when() {  # unicode_when UNITS
  local i units
  for i in $(seq 50); do
    units=$(clipread unicode)
    [ "$units" == "$1" ] && break
    sleep 0.1
  done
  printf '%s' "$units"
}

# A text's UTF-16 code units in hex, four digits each, as clipread and the
# probe print them.
units_of() { printf '%s' "$1" | iconv -f UTF-8 -t UTF-16BE | od -An -tx1 -v | tr -d ' \n'; }

# A text that the ANSI form lost or split: each reaches the Windows clipboard
# as CF_UNICODETEXT, code unit for code unit, and X clients through Wine's
# bridge as the same characters; the split is that of the text itself.
wide_text_reaches_every_reader() {  # wide_text_reaches_every_reader CODE-PAGE
  use_code_page "$1"
  start_session
  expect_code_page "$1"
  local rows=(
    'dulmo.exe Привет|Привет'
    'dulmo.exe 日本語|日本語'
    'dulmo.exe 😀|😀'
    'dulmo.exe "naïve ł"|naïve ł'
    'dulmo.exe "a＂ b"|a＂ b'
    'dulmo.exe 全角　空白|全角　空白'
    'dulmo.exe "€ é ¥ 한국어"|€ é ¥ 한국어'
  )
  local row line expected status
  for row in "${rows[@]}"; do
    line=${row%%|*}
    expected=${row#*|}
    status=0
    launch_wide "$line" || status=$?
    check "[$line] exits with 0" 0 "$status"
    check "[$line] is CF_UNICODETEXT [$expected]" "$(units_of "$expected")" "$(clipread unicode)"
    check "[$line] reaches X as [$expected]" "$expected" "$(clipboard_when "$expected")"
  done

  # Lone surrogates, legal in Windows text (file names among it): "x", a
  # high surrogate alone, "y"; then a low surrogate before a high one.
  local units
  for units in '0078d8000079' 'dc00d83d'; do
    { printf '%s' 'dulmo.exe ' | iconv -f UTF-8 -t UTF-16LE; printf '%s' "$units" | sed 's/\(..\)\(..\)/\\x\2\\x\1/g' | xargs -0 printf '%b'; } \
      >"$work/command-line"
    status=0
    launch_units "$DULMO_EXE" || status=$?
    check "the code units [$units] exit with 0" 0 "$status"
    check "the code units [$units] survive" "$units" "$(clipread unicode)"
  done

  # A file dropped on dulmo.exe, or sent through Send To: Explorer starts it
  # with the file's path in quotes. The copied path names the file.
  local name='Привет 日本語 😀 naïve ł ＂全角　€.txt'
  mkdir -p "$WINEPREFIX/drive_c/dropped"
  : >"$WINEPREFIX/drive_c/dropped/$name"
  status=0
  launch_wide "\"C:\\Program Files\\Dulmo\\dulmo.exe\" \"C:\\dropped\\$name\"" || status=$?
  check "a dropped file's path exits with 0" 0 "$status"
  check "the path arrives whole" "$(units_of "C:\\dropped\\$name")" "$(clipread unicode)"
  check "and names the file" yes "$(clipread names-a-file)"
}

# The program's own path, as the module's file name, is wide too: a copy
# named and placed outside the code page titles its error box with its name.
case_program_path_outside_the_code_page() {
  use_code_page 1252
  start_session
  expect_code_page 1252
  local folder='C:\Привет 日本'
  mkdir -p "$(unix_path "$folder")"
  cp "$DULMO_EXE" "$(unix_path "$folder")/Дульмо.exe"
  put_sentinel "kept"
  hold_clipboard
  printf '%s' "\"$folder\\Дульмо.exe\" lost" | iconv -f UTF-8 -t UTF-16LE >"$work/command-line"
  (
    status=0
    launch_units "$folder\\Дульмо.exe" || status=$?
    echo "$status" >"$work/status"
  ) &
  dulmo=$!
  probe errorbox Дульмо >/dev/null || fatal "no error box titled Дульмо appeared"
  probe window >/dev/null || fatal "no main window after the error box"
  release_clipboard
  xdotool key alt+x
  check "the run that copied nothing ends with 1" 1 "$(wait_for_exit)"
}

case_wide_text_in_code_page_1252() { wide_text_reaches_every_reader 1252; }
case_wide_text_in_code_page_932() { wide_text_reaches_every_reader 932; }

# A reader that knows only CF_TEXT gets, from the text on the clipboard as
# Unicode, the bytes that the program put there as CF_TEXT when it read its
# command line in the ANSI code page. That older reading is what cmdline.exe
# does: GetCommandLineA, split by the same rule. Each row: how the program
# is started (ansi: CreateProcessA with the bytes given, as printf writes
# them; wide: CreateProcessW with the text), the quoted argument, and the
# CF_TEXT bytes in hex. Bytes that are no whole character of the code page
# (a lead byte of 932 before the closing quote or before a space) are
# converted when the process starts, so both readings see the same text.
ansi_readers_get_the_old_bytes() {  # ansi_readers_get_the_old_bytes CODE-PAGE ROW...
  use_code_page "$1"
  shift
  start_session
  local row starter argument expected before status
  for row in "$@"; do
    IFS='|' read -r starter argument expected <<<"$row"
    if [ "$starter" == ansi ]; then
      printf 'cmdline.exe "%b"' "$argument" >"$work/command-line"
      before=$(launcher ansi "$DULMO_HELPERS/cmdline.exe" "$work/command-line" | tr -d '\r' | field arg.1)
      status=0
      launch "$(printf 'dulmo.exe "%b"' "$argument")" || status=$?
    else
      before=$(launch_wide "cmdline.exe \"$argument\"" "$DULMO_HELPERS/cmdline.exe" | tr -d '\r' | field arg.1)
      status=0
      launch_wide "dulmo.exe \"$argument\"" || status=$?
    fi
    check "$starter [$argument] exits with 0" 0 "$status"
    check "$starter [$argument] gave CF_TEXT [$expected] before" "$expected" "$before"
    check "$starter [$argument] gives it now" "$expected" "$(clipread text)"
  done
}

case_ansi_readers_in_code_page_1252() {
  ansi_readers_get_the_old_bytes 1252 \
    'ansi|caf\xe9|636166e9' \
    'ansi|\x80\x81\x8d\x9d\xff|80818d9dff' \
    'wide|café|636166e9' \
    'wide|Привет|3f3f3f3f3f3f' \
    'wide|naïve ł|6e61ef7665206c' \
    'wide|😀|3f3f' \
    'wide|全角　空白|3f3f203f3f'
}

case_ansi_readers_in_code_page_932() {
  ansi_readers_get_the_old_bytes 932 \
    'ansi|\x93\xfa\x96\x7b\x8c\xea|93fa967b8cea' \
    'ansi|\x95\x5c\x83\x5c|955c835c' \
    'ansi|\x82|8145' \
    'ansi|\x82 x|814578' \
    'ansi|\xa0\xfd\xfe\xff|a0fdfeff' \
    'wide|日本語 Привет|93fa967b8cea20845084828479847284758484' \
    'wide|€ é ¥|3f2065205c' \
    'wide|😀 한국어|3f3f203f3f3f'
}

# The list shows each entry's own text and a double-click copies it, code
# unit for code unit, under a code page that has none of these characters.
case_list_window_shows_and_copies_wide_text() {
  use_code_page 1252
  start_session
  put_sentinel "untouched"
  # Three entries: Привет, "😀 naïve ł" and x, a lone high surrogate, y.
  { printf '%s' 'dulmo.exe Привет "😀 naïve ł" ' | iconv -f UTF-8 -t UTF-16LE; printf 'x\x00\x00\xd8y\x00'; } >"$work/command-line"
  (
    status=0
    launch_units "$DULMO_EXE" || status=$?
    echo "$status" >"$work/status"
  ) &
  dulmo=$!
  local window
  window=$(probe window) || fatal "no main window appeared"
  check "entries" "3|$(units_of Привет)|$(units_of '😀 naïve ł')|0078d8000079" \
    "$(field list.count <<<"$window")|$(field list.0.units <<<"$window")|$(field list.1.units <<<"$window")|$(field list.2.units <<<"$window")"
  check "shown as text" "Привет|😀 naïve ł" "$(field list.0 <<<"$window")|$(field list.1 <<<"$window")"
  click_at "$(probe itempoint 1 | field point)" 1 2
  check "a double-click copies the entry" "😀 naïve ł" "$(clipboard_when '😀 naïve ł')"
  check "as CF_UNICODETEXT" "$(units_of '😀 naïve ł')" "$(clipread unicode)"
  click_at "$(probe itempoint 2 | field point)" 1 2
  check "the lone surrogate is copied as it was given" 0078d8000079 "$(unicode_when 0078d8000079)"
  xdotool key alt+x
  check "Alt+X ends the program with 0" 0 "$(wait_for_exit)"
}

# --- the window at other resolutions -------------------------------------------

# Wine's screen resolution, as Windows' display scaling sets it (which takes
# a new sign-in there): up to Wine 9 each process reads it as it starts, from
# Wine 10 on the desktop does, so the desktop is started again after it.
set_log_pixels() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 \
    || fatal "cannot set LogPixels to $1"
  restart_wine
}

# A design value at DPI, rounded as MulDiv rounds.
scaled() { echo $((($1 * $2 * 2 + 96) / (96 * 2))); }

# The list window at 96, 144 and 192 dpi: the program declares itself aware of
# each monitor's dpi, so the system does not stretch it; its client area and
# its font (seen in the list's item height) grow by dpi / 96, and the frame
# stays centred on the desktop.
case_window_scales_with_the_dpi() {
  start_session
  local dpi window cw ch ih base_cw base_ch base_ih dw dh fw fh
  for dpi in 96 144 192; do
    set_log_pixels "$dpi"
    launch_in_background 'dulmo.exe one two'
    window=$(probe window) || fatal "no main window appeared at $dpi dpi"
    read -r cw ch <<<"$(field client <<<"$window")"
    ih=$(field list.itemheight <<<"$window")
    read -r _ _ dw dh <<<"$(field desktop <<<"$window")"
    read -r _ _ fw fh <<<"$(field frame <<<"$window")"
    if [ "$dpi" == 96 ]; then
      base_cw=$cw base_ch=$ch base_ih=$ih
      check "96 dpi: the designed frame" "529 411" "$fw $fh"
    else
      check "$dpi dpi: the client area grows by $dpi/96" "$(scaled "$base_cw" "$dpi") $(scaled "$base_ch" "$dpi")" "$cw $ch"
      local want
      want=$(scaled "$base_ih" "$dpi")
      check "$dpi dpi: the font grows by $dpi/96 (item height $ih, about $want)" yes \
        "$([ "$ih" -ge $((want - 1)) ] && [ "$ih" -le $((want + 1)) ] && echo yes || echo no)"
    fi
    check "$dpi dpi: aware of each monitor's dpi" yes "$(field awareness <<<"$window" | grep -q '^per-monitor' && echo yes || echo no)"
    check "$dpi dpi: centred" "$(((dw - fw) / 2)) $(((dh - fh) / 2))" "$(field frame <<<"$window" | cut -d' ' -f1-2)"
    check "$dpi dpi: the list fills the client area" "0 0 $cw $ch" "$(field list.rect <<<"$window")"
    xdotool key alt+x
    check "$dpi dpi: ends with 0" 0 "$(wait_for_exit)"
  done
}

# Moved to a monitor of another dpi, a per-monitor aware window gets
# WM_DPICHANGED and lays itself out for that dpi: it takes the frame the
# system suggests (its client area grown by new dpi / old dpi), its font
# (seen in the list's item height) grows by dpi / 96, and the list fills the
# new client area. Wine has one dpi for its whole screen and never sends the
# message; probe.exe delivers it inside dulmo's process. Wine also keeps the
# frame's own parts at the screen's dpi, so the client area is checked
# through the suggested frame, not by its size.
case_window_follows_a_dpi_change() {
  start_session
  launch_in_background 'dulmo.exe one two'
  local window base_ih base_x base_y
  window=$(probe window) || fatal "no main window appeared"
  base_ih=$(field list.itemheight <<<"$window")
  read -r base_x base_y _ <<<"$(field frame <<<"$window")"
  local old=96 dpi cw ch ih x y w h want
  for dpi in 144 192 96; do
    window=$(probe dpichange "$old" "$dpi") || fatal "WM_DPICHANGED from $old to $dpi dpi was not handled"
    read -r cw ch <<<"$(field client <<<"$window")"
    ih=$(field list.itemheight <<<"$window")
    read -r x y w h <<<"$(field frame <<<"$window")"
    check "$old to $dpi dpi: the suggested frame is taken, where it was" "$base_x $base_y $(field suggested <<<"$window")" \
      "$x $y $w $h"
    want=$(scaled "$base_ih" "$dpi")
    check "$old to $dpi dpi: the font follows (item height $ih, about $want)" yes \
      "$([ "$ih" -ge $((want - 1)) ] && [ "$ih" -le $((want + 1)) ] && echo yes || echo no)"
    check "$old to $dpi dpi: the list fills the client area" "0 0 $cw $ch" "$(field list.rect <<<"$window")"
    old=$dpi
  done
  check "back at 96 dpi: the design's item height again" "$base_ih" "$ih"
  check "the entries are kept" "2|one|two" \
    "$(field list.count <<<"$window")|$(field list.0 <<<"$window")|$(field list.1 <<<"$window")"
  xdotool key alt+x
  check "the run ends with 0" 0 "$(wait_for_exit)"
}

# --- what Explorer shows of the program ------------------------------------------

case_resources_of_the_program() {
  start_session
  local info
  info=$(timeout 30 wine "$DULMO_HELPERS/resinfo.exe" "$DULMO_EXE" | tr -d '\r') || fatal "resinfo cannot read $DULMO_EXE"
  echo "$info"
  check "product name" "Dulmo" "$(field ProductName <<<"$info")"
  check "file description" "Dulmo: hands text from its command line to the clipboard" "$(field FileDescription <<<"$info")"
  check "version" "$DULMO_VERSION" "$(field FileVersion <<<"$info")"
  check "the icon's sizes" "16 24 32 48 64 256" "$(field icon.sizes <<<"$info")"
  check "the manifest's dpi awareness" "PerMonitorV2, PerMonitor" "$(field manifest.dpi <<<"$info")"
  check "the manifest asks for common controls 6" yes "$(field manifest.comctl6 <<<"$info")"
  check "the Release exe carries no debug sections" 0 \
    "$(x86_64-w64-mingw32-objdump -h "$DULMO_EXE" | grep -c '\.debug' || true)"
  check "the copyright is the licence's" "$(sed -n 3p "$(dirname "$script_path")/../../platform/win32/LICENSE.txt")" \
    "$(field LegalCopyright <<<"$info")"

  # The header: the Windows 10 that the dpi functions it imports need, a
  # relocatable image that runs with DEP; the stack protector and the
  # fortified calls bring no DLL of their own (their runtime is linked in):
  # only system DLLs, ADVAPI32 for the stack protector's random canary.
  local header
  header=$(x86_64-w64-mingw32-objdump -p "$DULMO_EXE")
  check "OS and subsystem version 10.0" "10 0 10 0" \
    "$(awk '$1 ~ /^M(aj|in)or(OSystem|Subsystem)Version$/ { v[$1] = $2 }
            END { print v["MajorOSystemVersion"], v["MinorOSystemVersion"], v["MajorSubsystemVersion"], v["MinorSubsystemVersion"] }' <<<"$header")"
  check "ASLR (high entropy) and DEP" "DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT" \
    "$(sed -n '/^DllCharacteristics/,/^[A-Z]/p' <<<"$header" | grep -oE 'DYNAMIC_BASE|HIGH_ENTROPY_VA|NX_COMPAT' | LC_ALL=C sort | xargs)"
  check "the DLLs it imports" "ADVAPI32.dll GDI32.dll KERNEL32.dll USER32.dll msvcrt.dll" \
    "$(sed -n 's/^\s*DLL Name: //p' <<<"$header" | LC_ALL=C sort | xargs)"
  check "the per-monitor dpi functions among its imports" "AdjustWindowRectExForDpi GetDpiForWindow GetSystemMetricsForDpi" \
    "$(grep -oE '\b(GetDpiForWindow|AdjustWindowRectExForDpi|GetSystemMetricsForDpi)\b' <<<"$header" | LC_ALL=C sort -u | xargs)"
  check "the stack protector's canary is seeded (CryptGenRandom imported)" yes \
    "$(grep -q 'CryptGenRandom' <<<"$header" && echo yes || echo no)"

  # The window's icon, as the desktop shows it: Wine hands it to X as
  # _NET_WM_ICON, which must be our drawing, not Wine's generic one.
  launch_in_background 'dulmo.exe one two'
  probe window >/dev/null || fatal "no main window appeared"
  local id
  id=$(xdotool search --name '^Dulmo$' | head -1)
  check "the window shows the program's icon" "yes" \
    "$(/usr/bin/python3 "$(dirname "$script_path")/window-icon.py" "$id" "$DULMO_ICON_PNG_DIR")"
  xdotool key alt+x
  check "the run ends with 0" 0 "$(wait_for_exit)"
}

# --- the packages ----------------------------------------------------------------

# What Explorer's Details tab shows of the installer: its own version
# information, this version's.
case_resources_of_the_installer() {
  start_session
  local installer info
  installer=$(package exe)
  [ -f "$installer" ] || fatal "no installer at $installer"
  info=$(timeout 30 wine "$DULMO_HELPERS/resinfo.exe" "$installer" | tr -d '\r') || fatal "resinfo cannot read $installer"
  echo "$info"
  check "product name" "Dulmo" "$(field ProductName <<<"$info")"
  check "file description" "Dulmo $DULMO_VERSION Setup" "$(field FileDescription <<<"$info")"
  check "version" "$DULMO_VERSION" "$(field FileVersion <<<"$info")"
  check "the copyright is the licence's" "$(sed -n 3p "$(dirname "$script_path")/../../platform/win32/LICENSE.txt")" \
    "$(field LegalCopyright <<<"$info")"
}

package() { echo "$DULMO_PACKAGE_DIR/dulmo-$DULMO_VERSION-win64.$1"; }

# A Windows path in the session's prefix as a path here.
# A Wine tool's output, without CRs, where a case reads Wine's state
# (winepath, cmd's echo of a variable). Its status is the tool's, and what
# it says on standard error comes along only when it fails; when Wine does
# not start it (under load a new process can fail before it runs: "failed
# to map the shared user data", see helpers/launch.cpp), it is tried again,
# and the case ends as Wine's failure, never with an empty answer.
wine_output() {  # wine_output PROGRAM ARGS...
  local i status out
  for i in 1 2 3 4 5; do
    status=0
    out=$(timeout 30 "$@" 2>"$work/tool-errors") || status=$?
    if ! grep -q 'failed to map the shared user data' "$work/tool-errors"; then
      [ "$status" == 0 ] || cat "$work/tool-errors" >&2
      tr -d '\r' <<<"$out"
      return "$status"
    fi
  done
  echo "Wine could not start $*: $(tr -d '\r' <"$work/tool-errors" | tail -2 | xargs)" >&2
  [ "$BASHPID" -eq $$ ] && wine_refused
  kill -USR1 $$
  exit 1
}

unix_path() { wine_output winepath -u "$1"; }

# One text through a given dulmo.exe: it exits with 0 and the text is on the
# clipboard as CF_UNICODETEXT.
copies_with() {  # copies_with WINDOWS-PATH-OF-DULMO TEXT
  local status=0
  printf '%s' "\"$1\" \"$2\"" | iconv -f UTF-8 -t UTF-16LE >"$work/command-line"
  launch_units "$1" || status=$?
  check "$1 exits with 0" 0 "$status"
  check "$1 copies [$2]" "$(units_of "$2")" "$(clipread unicode)"
}

# The portable zip: one folder with the program, the README and the
# licences; the program runs from wherever it is unpacked.
case_portable_zip() {
  start_session
  local zip
  zip=$(package zip)
  [ -f "$zip" ] || fatal "no zip at $zip"
  local top="dulmo-$DULMO_VERSION-win64"
  check "the zip's files" "$top/LICENSE.txt $top/README.txt $top/dulmo.exe" \
    "$(/usr/bin/python3 -c 'import sys, zipfile; print(" ".join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))' "$zip")"
  /usr/bin/python3 -m zipfile -e "$zip" "$WINEPREFIX/drive_c/portable"
  copies_with "C:\\portable\\$top\\dulmo.exe" "Привет 日本語 😀"

  # The README is Windows' own, in Windows' line ends: every line ends in
  # CR LF.
  local readme="$WINEPREFIX/drive_c/portable/$top/README.txt"
  check "the README is the Windows one" "Dulmo $DULMO_VERSION for Windows" "$(head -1 "$readme" | tr -d '\r')"
  check "the README's lines end in CR LF" "$(wc -l <"$readme") 0" \
    "$(grep -c $'\r$' "$readme") $(tail -c1 "$readme" | tr -d '\n' | wc -c)"

  # Each package's .sha256 file, as sha256sum writes it, verifies the package.
  local name
  for name in "$(basename "$zip")" "$(basename "$(package exe)")"; do
    check "$name.sha256 verifies $name" "$name: OK" "$(cd "$DULMO_PACKAGE_DIR" && sha256sum -c "$name.sha256" 2>&1)"
  done
}

# --- the installer's helpers --------------------------------------------------------

uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Dulmo'
app_paths_key='Software\Microsoft\Windows\CurrentVersion\App Paths\dulmo.exe'

# The installer as C:\setup.exe, in English, on the Windows 10 it needs
# (Wine's prefix says Windows 7 unless told).
use_installer() {
  local installer
  installer=$(package exe)
  [ -f "$installer" ] || fatal "no installer at $installer"
  cp "$installer" "$WINEPREFIX/drive_c/setup.exe"
  windows_version win10
}

windows_version() {  # windows_version win10|win7
  wine_reg add 'HKCU\Software\Wine' /v Version /d "$1" /f >/dev/null || fatal "cannot set Wine's version to $1"
}

# Wine's reg with ARGS: its output, without CRs. Status 1 when reg itself
# answers that it cannot (no such key or value); when Wine does not start
# it (under load a new process can fail before it runs: "failed to map the
# shared user data"), it is tried again, and the case ends as Wine's
# failure, never taken for an answer of the registry's.
wine_reg() {  # wine_reg query|add ARGS...
  local i status out
  for i in 1 2 3 4 5; do
    status=0
    out=$(timeout 30 wine reg "$@" 2>"$work/reg-errors") || status=$?
    if [ "$status" == 0 ]; then
      tr -d '\r' <<<"$out"
      return 0
    fi
    # reg's own answers ("reg: Unable to find ...") come on its output.
    grep -q '^reg: ' <<<"$out" && return 1
  done
  echo "Wine could not start reg $*: $(tr -d '\r' <"$work/reg-errors" | tail -2 | xargs)" >&2
  [ "$BASHPID" -eq $$ ] && wine_refused
  kill -USR1 $$
  exit 1
}

# A registry value's data, "<none>" when there is none; NAME '' is the
# key's default value.
reg_value() {  # reg_value KEY NAME
  local out
  if [ -z "$2" ]; then
    out=$(wine_reg query "$1" /ve) || { echo "<none>"; return; }
    sed -En 's/^ +\([^)]*\) +REG_[A-Z_]+ +//p' <<<"$out" | head -1
  else
    out=$(wine_reg query "$1" /v "$2") || { echo "<none>"; return; }
    sed -En "s/^ +$2 +REG_[A-Z_]+ +//p" <<<"$out" | head -1
  fi
}

# The type of a registry value, "<none>" when there is none.
reg_type() {  # reg_type KEY NAME
  local out
  out=$(wine_reg query "$1" /v "$2") || { echo "<none>"; return; }
  sed -En "s/^ +$2 +(REG_[A-Z_]+).*/\\1/p" <<<"$out" | head -1
}

# The files in a folder, by name, in byte order.
files_in() { (cd "$1" 2>/dev/null && ls | LC_ALL=C sort | xargs); }

# setup.exe with exactly these switches on its command line: /D= takes the
# rest of the line, spaces too, unquoted. Its exit status.
run_setup() {  # run_setup SWITCHES
  printf '%s' "setup.exe $1" >"$work/setup-line"
  timeout 120 wine "$DULMO_HELPERS/launch.exe" ansi 'C:\setup.exe' "$work/setup-line"
}

# The same in the background, for its pages to be driven; $work/setup-status
# gets its exit status.
run_setup_in_background() {  # run_setup_in_background SWITCHES
  rm -f "$work/setup-status"
  (
    status=0
    run_setup "$1" || status=$?
    echo "$status" >"$work/setup-status"
  ) &
}

setup_status() { status_in "$work/setup-status" 600; }

# The uninstaller of the installation in WINDOWS-FOLDER, interactively, in
# the background, as run_setup_in_background runs the installer. _?= runs
# it where it is, to its end, with its status (else it copies itself away
# and its first process ends at once).
uninstaller_in_background() {  # uninstaller_in_background WINDOWS-FOLDER
  rm -f "$work/setup-status"
  printf '%s' "Uninstall.exe /CurrentUser _?=$1" >"$work/uninstall-line"
  (
    status=0
    timeout 120 wine "$DULMO_HELPERS/launch.exe" ansi "$1\\Uninstall.exe" "$work/uninstall-line" || status=$?
    echo "$status" >"$work/setup-status"
  ) &
}

uninstall_page() {  # uninstall_page WAIT [PRESS]
  timeout 60 wine "$DULMO_HELPERS/dialog.exe" "Dulmo Uninstall" "$@" | tr -d '\r' ||
    fatal "no uninstaller page shows [$1]"
}

# Waits for the installer's page (or message box) that shows WAIT, prints
# its controls, and presses PRESS on it.
page() {  # page WAIT [PRESS]
  timeout 60 wine "$DULMO_HELPERS/dialog.exe" "Dulmo Setup" "$@" | tr -d '\r' || fatal "no installer page shows [$1]"
}

# Through the pages as a user goes, taking what each offers, up to the
# folder page, where PRESS is pressed; prints the folder page.
pages_to_the_folder() {  # pages_to_the_folder PRESS
  page "License Agreement" "I &Agree" >/dev/null
  page "Choose Users" "&Next >" >/dev/null
  page "Choose Components" "&Next >" >/dev/null
  page "Choose Install Location" "$1"
}

# The uninstaller copies itself elsewhere and goes on from there, so its
# first process ends at once: wait for the folder to go.
uninstall_and_wait() {  # uninstall_and_wait WINDOWS-FOLDER AllUsers|CurrentUser
  timeout 60 wine "$1\\Uninstall.exe" "/$2" /S || true
  local folder i
  folder=$(unix_path "$1")
  for i in $(seq 300); do
    [ -e "$folder" ] || break
    sleep 0.1
  done
}

# The installer, run silently as a deployment runs it, for all users (the
# program in Program Files, the entry in HKLM, the folder on the system's
# PATH) or for the current user (in the user's own Programs folder, the
# entry in HKCU, the user's PATH): Send To's shortcut of that mode, an entry
# in Programs and Features and an App Path; the installed program copies,
# from a new cmd by its name alone, and through Send To (one file copied, two
# listed); the uninstaller named by that entry, run silently, removes all of
# it, the PATH entry too.
installer_installs_and_uninstalls() {  # installer_installs_and_uninstalls AllUsers|CurrentUser
  start_session
  use_installer
  local root folder_windows folder sendto key shortcut name environment
  if [ "$1" == AllUsers ]; then
    root=HKLM folder_windows='C:\Program Files\Dulmo' shortcut='Dulmo (all users).lnk' name='Dulmo (all users)'
    environment='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
  else
    root=HKCU folder_windows="$(wine_output wine cmd /c echo '%LOCALAPPDATA%')\\Programs\\Dulmo"
    shortcut='Dulmo.lnk' name='Dulmo (current user)' environment='HKCU\Environment'
  fi
  local path_before
  path_before=$(reg_value "$environment" Path)
  # A program of the desktop that learns of the new PATH.
  wine "$DULMO_HELPERS/dialog.exe" settingchange >"$work/listener" 2>&1 &
  local listener=$! i
  for i in $(seq 200); do
    grep -q ready "$work/listener" && break
    sleep 0.1
  done
  local status=0
  timeout 120 wine 'C:\setup.exe' /S "/$1" || status=$?
  check "the silent installation exits with 0" 0 "$status"

  key="$root\\$uninstall_key"
  folder=$(unix_path "$folder_windows")
  sendto=$(unix_path "$(wine_output wine cmd /c echo '%APPDATA%')\\Microsoft\\Windows\\SendTo")
  check "installed files in $folder_windows" "LICENSE.txt README.txt Uninstall.exe dulmo.exe" \
    "$(files_in "$folder")"
  check "the Send To shortcut of the mode" "$shortcut" "$(cd "$sendto" && ls Dulmo*.lnk 2>/dev/null | xargs)"
  local entry
  entry=$(wine_reg query "$key") || true
  check "registered for Programs and Features in $root" "$name $DULMO_VERSION" \
    "$(sed -n 's/^ *DisplayName *REG_SZ *//p' <<<"$entry") $(sed -n 's/^ *DisplayVersion *REG_SZ *//p' <<<"$entry")"
  local size
  size=$(sed -n 's/^ *EstimatedSize *REG_DWORD *//p' <<<"$entry")
  check "its EstimatedSize is the files' size, in KiB" \
    "$(find "$folder" -type f -printf '%s\n' | awk '{ s += $1 } END { print int(s / 1024) }')" "$((size))"
  check "its links are the homepage's (none without one)" "${DULMO_HOMEPAGE:-<none>} ${DULMO_HOMEPAGE:-<none>}" \
    "$(reg_value "$key" URLInfoAbout) $(reg_value "$key" HelpLink)"
  check "the App Path of dulmo.exe" "$folder_windows\\dulmo.exe|$folder_windows" \
    "$(reg_value "$root\\$app_paths_key" '')|$(reg_value "$root\\$app_paths_key" Path)"
  local path_after=$folder_windows
  [ "$path_before" == "<none>" ] || path_after="$path_before;$folder_windows"
  check "the folder is added to the mode's PATH" "$path_after" "$(reg_value "$environment" Path)"
  check "and the change broadcast" changed=Environment "$(wait "$listener" 2>/dev/null; tr -d '\r' <"$work/listener" | grep changed)"
  copies_with "$folder_windows\\dulmo.exe" 'Привет 😀 naïve ł'
  status=0
  timeout 60 wine cmd /c dulmo "from cmd" >/dev/null || status=$?
  check "a new cmd finds dulmo on PATH" "0 $(units_of 'from cmd')" "$status $(unicode_when "$(units_of 'from cmd')")"

  # Send To starts the shortcut's program with the chosen file's path; the
  # shell starts it without waiting for it.
  local name='送る Привет.txt' i
  : >"$WINEPREFIX/drive_c/$name"
  timeout 60 wine start "$(wine_output winepath -w "$sendto/$shortcut")" "C:\\$name" >/dev/null || true
  check "the file sent to Dulmo" "$(units_of "C:\\$name")" "$(unicode_when "$(units_of "C:\\$name")")"
  # That run ends before the uninstaller removes its program.
  for i in $(seq 100); do
    pgrep -f 'Dulmo.dulmo\.exe' >/dev/null || break
    sleep 0.1
  done

  # Two files sent at once: the list window shows both paths, and a
  # double-click copies one.
  local second='二つ目 ł.txt' window
  : >"$WINEPREFIX/drive_c/$second"
  timeout 60 wine start "$(wine_output winepath -w "$sendto/$shortcut")" "C:\\$name" "C:\\$second" \
    >/dev/null || true
  window=$(probe window) || fatal "no list window for two files sent to Dulmo"
  check "two files sent: both paths listed" "2|C:\\$name|C:\\$second" \
    "$(field list.count <<<"$window")|$(field list.0 <<<"$window")|$(field list.1 <<<"$window")"
  click_at "$(probe itempoint 1 | field point)" 1 2
  check "a double-click copies the second path" "$(units_of "C:\\$second")" "$(unicode_when "$(units_of "C:\\$second")")"
  xdotool key alt+x
  for i in $(seq 100); do
    pgrep -f 'Dulmo.dulmo\.exe' >/dev/null || break
    sleep 0.1
  done

  local uninstall
  uninstall=$(sed -n 's/^ *QuietUninstallString *REG_SZ *//p' <<<"$entry")
  check "the quiet uninstallation's command" "\"$folder_windows\\Uninstall.exe\" /$1 /S" "$uninstall"
  uninstall_and_wait "$folder_windows" "$1"
  check "the program's folder is gone" no "$([ -e "$folder" ] && echo yes || echo no)"
  check "the Send To shortcut is gone" no "$([ -e "$sendto/$shortcut" ] && echo yes || echo no)"
  check "the Programs and Features entry is gone" "<none>" "$(reg_value "$key" DisplayName)"
  check "the App Path is gone" "<none>" "$(reg_value "$root\\$app_paths_key" '')"
  check "PATH is as it was" "$path_before" "$(reg_value "$environment" Path)"
  status=0
  timeout 60 wine cmd /c dulmo "after the uninstallation" >/dev/null || status=$?
  # cmd's errorlevel 9009, "not recognized", of which a Unix exit status
  # keeps the low byte.
  check "a new cmd finds no dulmo" $((9009 % 256)) "$status"
}

# What an installation for the current user consists of, one item a line:
# each file's name, size, time and hash, the uninstall entry's version, the
# App Path, PATH and Send To's shortcuts.
installation_state() {  # installation_state WINDOWS-FOLDER
  local folder sendto
  folder=$(unix_path "$1")
  (cd "$folder" && find . -type f -printf '%P %s %T@ ' -exec sha256sum {} \; | LC_ALL=C sort)
  echo "version=$(reg_value "HKCU\\$uninstall_key" DisplayVersion)"
  echo "app path=$(reg_value "HKCU\\$app_paths_key" '')"
  echo "PATH=$(reg_value 'HKCU\Environment' Path)"
  sendto=$(unix_path "$(wine_output wine cmd /c echo '%APPDATA%')\\Microsoft\\Windows\\SendTo")
  echo "Send To=$(cd "$sendto" && ls Dulmo*.lnk 2>/dev/null | xargs)"
}

# An installation for the current user as an earlier version left it: its
# entry says 0.0.9 and its program's bytes differ from this build's (a byte
# more at the end, which Windows ignores). Sets $installed to its folder.
earlier_version_installed() {
  local status=0
  timeout 120 wine 'C:\setup.exe' /S /CurrentUser || status=$?
  [ "$status" == 0 ] || fatal "the first installation ended with $status"
  installed=$(reg_value "HKCU\\$uninstall_key" InstallLocation)
  wine_reg add "HKCU\\$uninstall_key" /v DisplayVersion /d 0.0.9 /f >/dev/null || fatal "cannot age the entry"
  printf '\0' >>"$(unix_path "$installed")/dulmo.exe"
}

# The installed program's list window, in the background: $dulmo is the
# process and $work/status gets its exit status, as for launch_in_background.
installed_list_window() {  # installed_list_window WINDOWS-PATH-OF-DULMO
  printf '%s' "\"$1\" one two" >"$work/installed-line"
  rm -f "$work/status"
  (
    status=0
    timeout 110 wine "$DULMO_HELPERS/launch.exe" ansi "$1" "$work/installed-line" || status=$?
    echo "$status" >"$work/status"
  ) &
  dulmo=$!
  probe window >/dev/null || fatal "no list window of the installed program"
}

close_list_window() {
  timeout 60 wine "$DULMO_HELPERS/dialog.exe" close DulmoForm || fatal "the list window could not be closed"
  check "the list window, closed, ends with 0" 0 "$(wait_for_exit)"
}

# The upgrade's result: this version's entry and this build's program.
upgraded() {  # upgraded WHAT
  check "$1: the entry says $DULMO_VERSION" "$DULMO_VERSION" "$(reg_value "HKCU\\$uninstall_key" DisplayVersion)"
  check "$1: the program is this build's" yes \
    "$(cmp -s "$DULMO_EXE" "$(unix_path "$installed")/dulmo.exe" && echo yes || echo no)"
}

# A silent upgrade and a silent uninstallation while dulmo runs: each ends
# with 2 and leaves the installation as BEFORE. LABEL starts the checks' names.
silent_runs_change_nothing() {
  local label=$1 before=$2 status
  status=0
  timeout 120 wine 'C:\setup.exe' /S /CurrentUser || status=$?
  check "${label}a silent upgrade ends with 2" 2 "$status"
  check "and changes nothing" "$before" "$(installation_state "$installed")"
  # _?= runs the uninstaller where it is, to its end, with its status.
  status=0
  timeout 60 wine "$installed\\Uninstall.exe" /CurrentUser /S "_?=$installed" || status=$?
  check "${label}a silent uninstallation ends with 2" 2 "$status"
  check "and removes nothing" "$before" "$(installation_state "$installed")"
}

# With a list window of the installed program open, a silent upgrade and a
# silent uninstallation end with 2 and change nothing: the files, the entry
# (still the earlier version's), the App Path, PATH, the shortcut; the same
# while another program holds the program's file. Once the window is closed
# and the file free, the same upgrade installs this version.
case_silent_installer_changes_nothing_while_dulmo_runs() {
  start_session
  use_installer
  earlier_version_installed
  local before status
  before=$(installation_state "$installed")
  installed_list_window "$installed\\dulmo.exe"

  silent_runs_change_nothing "" "$before"

  close_list_window

  # The program's file held by another (as Windows holds a program that
  # runs without a window of its own): the same.
  wine "$DULMO_HELPERS/holdfile.exe" "$installed\\dulmo.exe" 60 >"$work/file-holder" 2>&1 &
  local file_holder=$! i
  for i in $(seq 200); do
    grep -q held "$work/file-holder" && break
    sleep 0.1
  done
  grep -q held "$work/file-holder" || fatal "the program's file could not be held: $(cat "$work/file-holder")"
  silent_runs_change_nothing "the file held: " "$before"
  kill "$file_holder" 2>/dev/null || true
  wait "$file_holder" 2>/dev/null || true

  status=0
  timeout 120 wine 'C:\setup.exe' /S /CurrentUser || status=$?
  check "with the window closed and the file free, the upgrade ends with 0" 0 "$status"
  upgraded "the silent upgrade"
}

# Interactively, the folder page's Install finds the open list window and
# asks for it to be closed: Cancel ends the installer with 2 and nothing
# changed; closing the window and Retry installs this version.
case_interactive_installer_asks_to_close_dulmo() {
  use_code_page 1252
  start_session
  use_installer
  earlier_version_installed
  local before box
  before=$(installation_state "$installed")
  installed_list_window "$installed\\dulmo.exe"

  run_setup_in_background /CurrentUser
  pages_to_the_folder "&Install" >/dev/null
  box=$(page "&Retry" Cancel)
  check "the installer asks for Dulmo to be closed" \
    "Dulmo is running. Close its windows, then choose Retry to go on, or Cancel to stop without changing anything." \
    "$(field text <<<"$box")"
  check "Cancel ends the installer with 2" 2 "$(setup_status)"
  check "and nothing changed" "$before" "$(installation_state "$installed")"

  run_setup_in_background /CurrentUser
  pages_to_the_folder "&Install" >/dev/null
  page "&Retry" >/dev/null
  close_list_window
  page "&Retry" "&Retry" >/dev/null
  page "Installation Complete" "&Close" >/dev/null
  check "closed and Retry: the installer ends with 0" 0 "$(setup_status)"
  upgraded "the interactive upgrade"

  # The uninstaller, from Programs and Features, the same: its Uninstall
  # button finds the window open, Cancel ends it with 2 and nothing removed;
  # closed and Retry, it removes the program and the entry.
  installed_list_window "$installed\\dulmo.exe"
  before=$(installation_state "$installed")
  uninstaller_in_background "$installed"
  uninstall_page "&Uninstall" "&Uninstall" >/dev/null
  box=$(uninstall_page "&Retry" Cancel)
  check "the uninstaller asks for Dulmo to be closed" \
    "Dulmo is running. Close its windows, then choose Retry to go on, or Cancel to stop without changing anything." \
    "$(field text <<<"$box")"
  local aborted
  aborted=$(uninstall_page "Uninstallation Aborted" "Cancel")
  check "the uninstaller's page says why" yes \
    "$(grep -qx 'control=Static|Dulmo is running: nothing was removed.' <<<"$aborted" && echo yes || echo no)"
  check "Cancel ends the uninstaller with 2" 2 "$(setup_status)"
  check "and nothing was removed" "$before" "$(installation_state "$installed")"

  uninstaller_in_background "$installed"
  uninstall_page "&Uninstall" "&Uninstall" >/dev/null
  uninstall_page "&Retry" >/dev/null
  close_list_window
  uninstall_page "&Retry" "&Retry" >/dev/null
  uninstall_page "Uninstallation Complete" "&Close" >/dev/null
  check "closed and Retry: the uninstaller ends with 0" 0 "$(setup_status)"
  check "the program is gone" no "$([ -e "$(unix_path "$installed")/dulmo.exe" ] && echo yes || echo no)"
  check "and the entry" "<none>" "$(reg_value "HKCU\\$uninstall_key" DisplayName)"
}

# The package managers' manifests, as the build makes them: each names this
# version and its package by the package's name and SHA-256; scoop's
# command is a file of the zip, in the folder it unpacks into; winget's
# entry for each scope installs, with its switch, as the entry that winget
# then looks for (ProductCode the key, its name and version) in that scope's
# hive.
case_package_manager_manifests() {
  start_session
  use_installer
  local zip exe manifests
  zip=$(package zip) exe=$(package exe) manifests="$DULMO_PACKAGE_DIR/manifests"
  local scoop
  scoop=$(/usr/bin/python3 - "$manifests/scoop/dulmo.json" "$zip" <<'PY'
import json, sys, zipfile
m = json.load(open(sys.argv[1]))
a = m["architecture"]["64bit"]
names = zipfile.ZipFile(sys.argv[2]).namelist()
print(m["version"], a["url"].rsplit("/", 1)[1], a["hash"],
      "bin-in-zip" if a["extract_dir"] + "/" + m["bin"] in names else "bin-missing")
PY
  ) || fatal "the scoop manifest cannot be read"
  check "scoop: version, package, its hash, the command in the zip" \
    "$DULMO_VERSION $(basename "$zip") $(sha256sum "$zip" | cut -d' ' -f1) bin-in-zip" "$scoop"

  local winget
  winget=$(/usr/bin/python3 - "$manifests/winget" <<'PY'
import sys, yaml
d = sys.argv[1]
docs = [yaml.safe_load(open(f"{d}/Dulmo.Dulmo{part}.yaml")) for part in ("", ".installer", ".locale.en-US")]
print("ids", *sorted({(m["PackageIdentifier"], m["PackageVersion"], m["ManifestVersion"]) for m in docs}))
print("types", *[m["ManifestType"] for m in docs])
for i in docs[1]["Installers"]:
    e = i["AppsAndFeaturesEntries"][0]
    print("installer", i["Scope"], i["InstallerSwitches"]["Custom"], i["InstallerUrl"].rsplit("/", 1)[1],
          i["InstallerSha256"].lower(), i["ProductCode"], e["DisplayName"].replace(" ", "_"), e["DisplayVersion"])
PY
  ) || fatal "the winget manifests cannot be read"
  echo "$winget"
  check "winget: one package, this version" "ids ('Dulmo.Dulmo', '$DULMO_VERSION', '1.6.0')" "$(grep '^ids' <<<"$winget")"
  check "winget: the three manifests" "types version installer defaultLocale" "$(grep '^types' <<<"$winget")"
  check "winget: an installer for each scope" "machine user" \
    "$(awk '$1 == "installer" { print $2 }' <<<"$winget" | sort | xargs)"
  local scope switch name hash key display version root
  while read -r _ scope switch name hash key display version; do
    check "winget $scope: the package and its hash" "$(basename "$exe") $(sha256sum "$exe" | cut -d' ' -f1)" "$name $hash"
    local status=0
    run_setup "/S $switch" || status=$?
    check "winget $scope: $switch installs" 0 "$status"
    root=HKCU
    [ "$scope" == machine ] && root=HKLM
    check "winget $scope: the entry it looks for in $root" "${display//_/ }|$version" \
      "$(reg_value "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$key" DisplayName)|$(reg_value "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$key" DisplayVersion)"
  done < <(grep '^installer' <<<"$winget")
}

case_installer_for_all_users() { installer_installs_and_uninstalls AllUsers; }
case_installer_for_the_current_user() { installer_installs_and_uninstalls CurrentUser; }

# The user's PATH as "TYPE|VALUE", "<none>" when there is none.
user_path() {
  local type
  type=$(reg_type 'HKCU\Environment' Path)
  [ "$type" == "<none>" ] && { echo "<none>"; return; }
  echo "$type|$(reg_value 'HKCU\Environment' Path)"
}

# The current user's PATH through an installation and its uninstallation, in
# rows of (PATH before # switches # PATH installed # PATH uninstalled), each
# PATH as TYPE|VALUE, with @ for the installation's folder: /NoPath leaves it alone; the folder is
# added after the user's entries, empty ones, a trailing separator and the
# type (REG_EXPAND_SZ, with a %variable%) kept, and the uninstallation gives
# back exactly what was there; a folder the user had put there already is
# neither added again nor taken away. Interactively the Components page's
# box, ticked by default, unticked leaves PATH alone.
case_installer_path_choice() {
  start_session
  use_installer
  local folder
  folder="$(wine_output wine cmd /c echo '%LOCALAPPDATA%')\\Programs\\Dulmo"
  local rows=(
    '<none>#/NoPath#<none>#<none>'
    'REG_EXPAND_SZ|C:\A;;%USERPROFILE%\bin##REG_EXPAND_SZ|C:\A;;%USERPROFILE%\bin;@#REG_EXPAND_SZ|C:\A;;%USERPROFILE%\bin'
    'REG_SZ|C:\A;##REG_SZ|C:\A;@;#REG_SZ|C:\A;'
    'REG_SZ|@;C:\A##REG_SZ|@;C:\A#REG_SZ|@;C:\A'
  )
  local row before switches installed uninstalled status
  for row in "${rows[@]}"; do
    IFS='#' read -r before switches installed uninstalled <<<"${row//@/$folder}"
    if [ "$before" == "<none>" ]; then
      wine_reg delete 'HKCU\Environment' /v Path /f >/dev/null || true
    else
      wine_reg add 'HKCU\Environment' /v Path /t "${before%%|*}" /d "${before#*|}" /f >/dev/null || fatal "cannot set PATH"
    fi
    status=0
    run_setup "/S /CurrentUser $switches" || status=$?
    check "[$before $switches] installs" 0 "$status"
    check "[$before $switches] PATH installed" "$installed" "$(user_path)"
    check "[$before $switches] the App Path all the same" "$folder\\dulmo.exe" "$(reg_value "HKCU\\$app_paths_key" '')"
    uninstall_and_wait "$folder" CurrentUser
    check "[$before $switches] PATH uninstalled" "$uninstalled" "$(user_path)"
  done

  wine_reg delete 'HKCU\Environment' /v Path /f >/dev/null || true
  run_setup_in_background /CurrentUser
  page "License Agreement" "I &Agree" >/dev/null
  page "Choose Users" "&Next >" >/dev/null
  local box
  box=$(timeout 60 wine "$DULMO_HELPERS/dialog.exe" tick "Dulmo Setup" "Choose Components" off | tr -d '\r') || true
  check "the PATH box: ticked by default, then unticked" "ticked=yes ticked=no" "$(xargs <<<"$box")"
  page "Choose Components" "&Next >" >/dev/null
  page "Choose Install Location" "&Install" >/dev/null
  page "Installation Complete" "&Close" >/dev/null
  check "unticked: installs" 0 "$(setup_status)"
  check "unticked: PATH left alone" "<none>" "$(user_path)"
  check "unticked: the App Path all the same" "$folder\\dulmo.exe" "$(reg_value "HKCU\\$app_paths_key" '')"
}

# The folder each installation goes to, in rows of (switches | the mode's
# root | its InstallLocation), run one after the other in one prefix: /D=
# wins in every mode, and without it an upgrade stays where it was. The two
# modes' installations live side by side, each with its own Send To
# shortcut and entry; uninstalling one leaves the other's. Before all of it,
# an installer on Windows 7 refuses with status 3 and installs nothing.
case_installer_folder_from_the_command_line() {
  use_code_page 1252
  start_session
  use_installer
  windows_version win7
  local status=0
  timeout 60 wine 'C:\setup.exe' /S /AllUsers || status=$?
  check "on Windows 7: status 3" 3 "$status"
  check "on Windows 7: nothing installed" "<none>" "$(reg_value "HKLM\\$uninstall_key" InstallLocation)"
  run_setup_in_background ''
  check "on Windows 7, interactively: the installer says why" \
    "Dulmo needs 64-bit Windows 10, version 1607 or later." "$(page OK OK | field text)"
  check "and ends with 3" 3 "$(setup_status)"
  windows_version win10

  local rows=(
    '/S /AllUsers /D=C:\Tools\Dulmo|HKLM|C:\Tools\Dulmo'
    '/S /AllUsers|HKLM|C:\Tools\Dulmo'
    '/S /CurrentUser /D=C:\My Tools\dulmo|HKCU|C:\My Tools\dulmo'
    '/S /D=C:\Other Place|HKLM|C:\Other Place'
  )
  local row switches root location
  for row in "${rows[@]}"; do
    IFS='|' read -r switches root location <<<"$row"
    status=0
    run_setup "$switches" || status=$?
    check "[$switches] exits with 0" 0 "$status"
    check "[$switches] InstallLocation in $root" "$location" "$(reg_value "$root\\$uninstall_key" InstallLocation)"
    check "[$switches] the files there" "LICENSE.txt README.txt Uninstall.exe dulmo.exe" \
      "$(files_in "$(unix_path "$location")")"
  done

  local sendto
  sendto=$(unix_path "$(wine_output wine cmd /c echo '%APPDATA%')\\Microsoft\\Windows\\SendTo")
  check "both modes' Send To shortcuts" "Dulmo (all users).lnk|Dulmo.lnk" "$(cd "$sendto" && ls Dulmo*.lnk | sort | paste -sd'|')"
  check "both entries, named by mode" "Dulmo (all users)|Dulmo (current user)" \
    "$(reg_value "HKLM\\$uninstall_key" DisplayName)|$(reg_value "HKCU\\$uninstall_key" DisplayName)"
  uninstall_and_wait 'C:\My Tools\dulmo' CurrentUser
  check "the current user's uninstalled: its shortcut goes, the other stays" "Dulmo (all users).lnk" \
    "$(cd "$sendto" && ls Dulmo*.lnk | xargs)"
  check "and only its entry goes" "Dulmo (all users)|<none>" \
    "$(reg_value "HKLM\\$uninstall_key" DisplayName)|$(reg_value "HKCU\\$uninstall_key" DisplayName)"
  check "the other's program stays" yes "$([ -f "$(unix_path 'C:\Other Place')/dulmo.exe" ] && echo yes || echo no)"

  # Interactively the folder page shows the folder given, and the
  # installation goes there, in rows of (switches | the mode picked on the
  # "Choose Users" page, or none | the mode's root | InstallLocation): also
  # when the page changes the mode the command line chose.
  local interactive=(
    '/AllUsers /D=C:\Picked Place||HKLM|C:\Picked Place'
    '/CurrentUser /D=C:\Picked Mine||HKCU|C:\Picked Mine'
    '/AllUsers /D=C:\Picked for Me|Install just for me|HKCU|C:\Picked for Me'
  )
  local pick folder_page
  for row in "${interactive[@]}"; do
    IFS='|' read -r switches pick root location <<<"$row"
    run_setup_in_background "$switches"
    page "License Agreement" "I &Agree" >/dev/null
    [ -z "$pick" ] || page "Choose Users" "$pick" >/dev/null
    page "Choose Users" "&Next >" >/dev/null
    page "Choose Components" "&Next >" >/dev/null
    folder_page=$(page "Choose Install Location" "&Install")
    check "[$switches${pick:+, $pick}] the folder page shows it" "$location" \
      "$(sed -n 's/^control=Edit|//p' <<<"$folder_page" | head -1)"
    page "Installation Complete" "&Close" >/dev/null
    check "[$switches${pick:+, $pick}] interactively: exits with 0" 0 "$(setup_status)"
    check "[$switches${pick:+, $pick}] InstallLocation in $root" "$location" \
      "$(reg_value "$root\\$uninstall_key" InstallLocation)"
    check "[$switches${pick:+, $pick}] the files there" "LICENSE.txt README.txt Uninstall.exe dulmo.exe" \
      "$(files_in "$(unix_path "$location")")"
  done
}

case=${1:?usage: wine-test.sh list|make_template|CASE}
case $case in
  list) declare -F | sed -n 's/^declare -f case_//p'; exit 0 ;;
  make_template) make_template; exit 0 ;;
esac
declare -F "case_$case" >/dev/null || fatal "no such case: $case"
"case_$case"
if [ "$failures" -gt 0 ]; then
  echo "$failures checks failed in $case" >&2
  exit 1
fi
