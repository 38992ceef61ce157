#!/usr/bin/env bash
# Runs a Windows console program under Wine, headless, as CTest's emulator for the cross build:
#   wine-run.sh WINEDIR PROGRAM.exe [ARGUMENTS...]
# Without a program it only makes WINEDIR ready.
# WINEDIR holds a Wine prefix and a Russian locale of its own, both made on first use: the
# programs see Windows-1251 as the ANSI code page, as on a Russian Windows, while file names
# still reach Linux as UTF-8. Carriage returns are dropped from the output, so that CTest reads
# the test lists of the programs' text-mode output line by line.
set -euo pipefail
winedir=$1
shift

wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

export WINEPREFIX=$winedir/prefix
export WINEDEBUG=-all
# No display: console programs need none, and Wine starts no window driver without one.
export DISPLAY=
unset WAYLAND_DISPLAY
# No Mono or Gecko to install: nothing here uses .NET or HTML.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine takes the ANSI code page from the Unix locale. The locale is built into WINEDIR, so no
# system locale has to be generated; LC_ALL overrides whatever the caller has set. It is given
# to Wine alone: this shell would warn that it cannot load it.
export LOCPATH=$winedir/locale
locale=(env LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8 LANGUAGE=)

# The first run makes the locale and the prefix; parallel runs wait for it on the lock.
if [ ! -f "$winedir/ready" ]; then
  mkdir -p "$winedir"
  exec 9>"$winedir/lock"
  flock 9
  if [ ! -f "$winedir/ready" ]; then
    if [ ! -f /usr/share/i18n/locales/ru_RU ]; then
      echo "wine-run.sh: the locale sources are missing (install the Debian package locales)" >&2
      exit 1
    fi
    rm -rf "$LOCPATH" "$WINEPREFIX"
    mkdir -p "$LOCPATH"
    localedef -i ru_RU -f UTF-8 "$LOCPATH/ru_RU.UTF-8"
    "${locale[@]}" "$wine" wineboot -u >/dev/null 2>&1 || true
    "$wineserver" -w
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      echo "wine-run.sh: wineboot made no prefix in $WINEPREFIX" >&2
      exit 1
    fi
    touch "$winedir/ready"
  fi
  exec 9>&-
fi

[ $# -gt 0 ] || exit 0
# On a loaded machine Wine now and then fails to start a program at all: it exits at once,
# having printed nothing. A program that ran prints at least its test's name, so only a run that
# failed without a byte of output is tried again.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for try in 1 2 3; do
  status=0
  "${locale[@]}" "$wine" "$@" >"$out" || status=$?
  if [ "$status" -eq 0 ] || [ -s "$out" ]; then break; fi
  echo "wine-run.sh: $1 ended with status $status and no output (try $try)" >&2
done
tr -d '\r' <"$out"
exit "$status"
