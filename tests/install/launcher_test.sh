#!/usr/bin/env bash
# The installed launchers' choice of working directory, with a stand-in for each viewer that
# reports where it was started and what it finds there.
#
#   launcher_test.sh TREE      (TREE: the prefix folder of an installation)
set -uo pipefail

tree="$1"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/lexmira-launcher.XXXXXX")"
trap 'chmod -R u+rwx "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT

failures=0
fail() {
  echo "FAIL [$case_name]: $*" >&2
  failures=$((failures + 1))
}

# stage PREFIX: the installed launchers and samples copied under PREFIX, with stand-in viewers.
stage() {
  local prefix="$1" edition
  mkdir -p "$prefix/bin" "$prefix/libexec/lexmira" "$prefix/share/lexmira/samples"
  for edition in tarvel mirnel; do
    cp "$tree/bin/lexmira-$edition" "$prefix/bin/"
    cp -r "$tree/share/lexmira/samples/$edition" "$prefix/share/lexmira/samples/"
    cat >"$prefix/libexec/lexmira/lexmira-$edition" <<'EOF'
#!/bin/sh
edition=${0##*-}
echo "cwd=$(pwd -P)"
for name in CFiles "$edition"; do
  if [ -L "$name" ]; then echo "$name->$(readlink "$name")"; fi
done
if [ -f "$edition/$edition.ogl" ]; then echo "data=yes"; else echo "data=no"; fi
EOF
    chmod +x "$prefix/libexec/lexmira/lexmira-$edition"
  done
}
# Another prefix than the one installed to, with a blank in it.
prefix="$tmp/moved prefix"
stage "$prefix"
sample="$(cd -P "$prefix/share/lexmira/samples" && pwd -P)"
sample_sum="$(cd "$sample" && find . -type f -exec md5sum {} + | sort)"

# run [ENV=VALUE...] -- DIR COMMAND: runs COMMAND in DIR with only the given environment (and
# PATH, and a TMPDIR of the test's own); sets OUT, ERR and STATUS.
mkdir "$tmp/tmpdir"
run() {
  local env=(PATH="$PATH" TMPDIR="$tmp/tmpdir")
  while [[ "$1" != -- ]]; do env+=("$1"); shift; done
  local dir="$2" command="$3"
  OUT="$(cd "$dir" && env -i "${env[@]}" "$command" 2>"$tmp/stderr")"
  STATUS=$?
  ERR="$(cat "$tmp/stderr")"
}

expect_line() { grep -qxF -- "$1" <<<"$OUT" || fail "expected '$1' in: ${OUT//$'\n'/ | }"; }
expect_no_line() { ! grep -qE -- "$1" <<<"$OUT" || fail "unexpected '$1' in: ${OUT//$'\n'/ | }"; }
expect_quiet() {
  [[ $STATUS -eq 0 ]] || fail "exit status $STATUS"
  [[ -z "$ERR" ]] || fail "the launcher wrote to standard error: $ERR"
}
# The runtime folder's view: the sample and the user's history folder, both by link.
expect_runtime() {
  local runtime="$1" user="$2" edition="${3:-tarvel}"
  expect_quiet
  expect_line "cwd=$runtime"
  expect_line "CFiles->$user/CFiles"
  expect_line "$edition->$sample/$edition"
  expect_line "data=yes"
  [[ -d "$user/CFiles" && ! -L "$user/CFiles" ]] || fail "no folder $user/CFiles"
}
new_home() {
  local home="$tmp/home-$1"
  mkdir -p "$home" "$tmp/cwd-$1"
  printf '%s\n' "$home"
}
tarvel="$prefix/bin/lexmira-tarvel"
mirnel="$prefix/bin/lexmira-mirnel"

case_name="data in the current directory"
home="$(new_home a)"
work="$tmp/work a"
mkdir -p "$work"
cp -r "$sample/tarvel" "$work/"
run HOME="$home" XDG_RUNTIME_DIR="$home" -- "$work" "$tarvel"
expect_quiet
expect_line "cwd=$work"
expect_line "data=yes"
expect_no_line '->'
[[ -z "$(ls -A "$home")" ]] || fail "the home folder was touched: $(ls -A "$home")"

case_name="empty home, a session's runtime folder"
home="$(new_home b)"
mkdir -m 700 "$tmp/run-b"
run HOME="$home" XDG_RUNTIME_DIR="$tmp/run-b" -- "$tmp/cwd-b" "$tarvel"
expect_runtime "$tmp/run-b/lexmira/tarvel" "$home/.local/share/lexmira"
[[ "$(ls -A "$home/.local/share/lexmira")" == CFiles ]] ||
  fail "the user's folder holds more than CFiles: $(ls -A "$home/.local/share/lexmira")"
[[ -z "$(ls -A "$tmp/cwd-b")" ]] || fail "the current directory was written to"

case_name="the same home, another edition"
run HOME="$home" XDG_RUNTIME_DIR="$tmp/run-b" -- "$tmp/cwd-b" "$mirnel"
expect_runtime "$tmp/run-b/lexmira/mirnel" "$home/.local/share/lexmira" mirnel

case_name="the user compiles a dictionary of their own"
# The user's tarvel/ must be a new folder of its own, not a way into the installed sample.
[[ ! -e "$home/.local/share/lexmira/tarvel" && ! -L "$home/.local/share/lexmira/tarvel" ]] ||
  fail "the launcher made $home/.local/share/lexmira/tarvel"
mkdir -p "$home/.local/share/lexmira/tarvel"
echo own >"$home/.local/share/lexmira/tarvel/tarvel.ogl"
echo own >"$home/.local/share/lexmira/tarvel/tarvel.uvs"
[[ "$(cd "$sample" && find . -type f -exec md5sum {} + | sort)" == "$sample_sum" ]] ||
  fail "writing the user's dictionary changed the installed sample"
run HOME="$home" XDG_RUNTIME_DIR="$tmp/run-b" -- "$tmp/cwd-b" "$tarvel"
expect_quiet
expect_line "cwd=$home/.local/share/lexmira"
expect_line "data=yes"
expect_no_line '->'
# The other edition still takes its sample.
run HOME="$home" XDG_RUNTIME_DIR="$tmp/run-b" -- "$tmp/cwd-b" "$mirnel"
expect_runtime "$tmp/run-b/lexmira/mirnel" "$home/.local/share/lexmira" mirnel

case_name="a user's folder without an index"
for shape in "uvs only" "ogl a folder"; do
  home="$(new_home "c $shape")"
  mkdir -p "$home/.local/share/lexmira/tarvel"
  echo x >"$home/.local/share/lexmira/tarvel/tarvel.uvs"
  [[ "$shape" == "ogl a folder" ]] && mkdir "$home/.local/share/lexmira/tarvel/tarvel.ogl"
  run HOME="$home" -- "$tmp/cwd-b" "$tarvel"
  expect_runtime "$home/.cache/lexmira/tarvel" "$home/.local/share/lexmira"
done

case_name="no runtime folder: the cache"
home="$(new_home d)"
run HOME="$home" XDG_RUNTIME_DIR="$tmp/no-such-run" -- "$tmp/cwd-d" "$tarvel"
expect_runtime "$home/.cache/lexmira/tarvel" "$home/.local/share/lexmira"
[[ ! -e "$tmp/no-such-run" ]] || fail "the launcher made the session's runtime folder"
run HOME="$home" XDG_CACHE_HOME="$tmp/cache-d" -- "$tmp/cwd-d" "$tarvel"
expect_runtime "$tmp/cache-d/lexmira/tarvel" "$home/.local/share/lexmira"

case_name="XDG_DATA_HOME"
home="$(new_home e)"
run HOME="$home" XDG_DATA_HOME="$tmp/data-e" -- "$tmp/cwd-e" "$tarvel"
expect_runtime "$home/.cache/lexmira/tarvel" "$tmp/data-e/lexmira"
[[ ! -e "$home/.local" ]] || fail "with XDG_DATA_HOME set, ~/.local was made"
# A relative value is no base directory: ignored.
run HOME="$home" XDG_DATA_HOME="relative" -- "$tmp/cwd-e" "$tarvel"
expect_runtime "$home/.cache/lexmira/tarvel" "$home/.local/share/lexmira"
[[ ! -e "$tmp/cwd-e/relative" ]] || fail "a relative XDG_DATA_HOME was used"

case_name="another edition's data in the current directory"
home="$(new_home f)"
work="$tmp/work f"
mkdir -p "$work"
cp -r "$sample/mirnel" "$work/"
run HOME="$home" -- "$work" "$tarvel"
expect_runtime "$home/.cache/lexmira/tarvel" "$home/.local/share/lexmira"

case_name="stale links in the runtime folder"
home="$(new_home g)"
mkdir -p "$home/.cache/lexmira/tarvel"
ln -s /old/prefix/share/lexmira/samples/tarvel "$home/.cache/lexmira/tarvel/tarvel"
ln -s /old/home/CFiles "$home/.cache/lexmira/tarvel/CFiles"
run HOME="$home" -- "$tmp/cwd-g" "$tarvel"
expect_runtime "$home/.cache/lexmira/tarvel" "$home/.local/share/lexmira"

case_name="started through links"
mkdir -p "$tmp/links/deeper"
ln -s "../moved prefix/bin/lexmira-tarvel" "$tmp/links/tv"
ln -s "$tmp/links/tv" "$tmp/links/deeper/dictionary"
home="$(new_home h)"
run HOME="$home" -- "$tmp/cwd-h" "$tmp/links/deeper/dictionary"
expect_runtime "$home/.cache/lexmira/tarvel" "$home/.local/share/lexmira"
# Found on the search path, as a menu entry starts it.
run HOME="$home" PATH="$tmp/links:$PATH" -- "$tmp/cwd-h" tv
expect_runtime "$home/.cache/lexmira/tarvel" "$home/.local/share/lexmira"

case_name="installed into the home's ~/.local"
# The samples then lie inside the user's folder, but are not the user's own data.
home="$(new_home m)"
stage "$home/.local"
run HOME="$home" -- "$tmp/cwd-m" "$home/.local/bin/lexmira-tarvel"
expect_quiet
expect_line "cwd=$home/.cache/lexmira/tarvel"
expect_line "CFiles->$home/.local/share/lexmira/CFiles"
expect_line "tarvel->$home/.local/share/lexmira/samples/tarvel"
expect_line "data=yes"

case_name="no home"
mkdir -p "$tmp/tmpdir-i" "$tmp/cwd-i"
run TMPDIR="$tmp/tmpdir-i" -- "$tmp/cwd-i" "$tarvel"
expect_quiet
expect_line "tarvel->$sample/tarvel"
expect_line "data=yes"
expect_no_line '^CFiles->'
grep -qE "^cwd=$tmp/tmpdir-i/lexmira-tarvel\.[^/]+$" <<<"$OUT" || fail "not a new private folder: $OUT"

case_name="a home that cannot be made"
echo file >"$tmp/plain-file"
run HOME="$tmp/plain-file/home" TMPDIR="$tmp/tmpdir-i" -- "$tmp/cwd-i" "$tarvel"
expect_quiet
expect_line "data=yes"
grep -qE "^cwd=$tmp/tmpdir-i/lexmira-tarvel\.[^/]+$" <<<"$OUT" || fail "not a new private folder: $OUT"

case_name="the user's folder exists, its cache cannot be made"
home="$(new_home j)"
echo file >"$home/.cache"
run HOME="$home" TMPDIR="$tmp/tmpdir-i" -- "$tmp/cwd-j" "$tarvel"
expect_quiet
expect_line "CFiles->$home/.local/share/lexmira/CFiles"
expect_line "data=yes"
grep -qE "^cwd=$tmp/tmpdir-i/lexmira-tarvel\.[^/]+$" <<<"$OUT" || fail "not a new private folder: $OUT"

case_name="a current directory that is gone"
home="$(new_home k)"
mkdir -p "$tmp/gone"
OUT="$(cd "$tmp/gone" && rmdir "$tmp/gone" && env -i PATH="$PATH" HOME="$home" "$tarvel" 2>"$tmp/stderr")"
STATUS=$?
# dash itself notes the lost directory as it starts, before the script runs.
ERR="$(grep -v 'getcwd() failed' "$tmp/stderr")"
expect_runtime "$home/.cache/lexmira/tarvel" "$home/.local/share/lexmira"

case_name="no installed sample"
rm -r "$prefix/share/lexmira/samples/mirnel"
home="$(new_home l)"
run HOME="$home" -- "$tmp/cwd-l" "$mirnel"
expect_quiet
expect_line "data=no"
expect_line "cwd=$home/.cache/lexmira/mirnel"

case_name="no viewer"
rm "$prefix/libexec/lexmira/lexmira-mirnel"
run HOME="$home" -- "$tmp/cwd-l" "$mirnel"
[[ $STATUS -eq 127 ]] || fail "exit status $STATUS, not 127"
[[ "$ERR" == *"the viewer is missing"* ]] || fail "no message about the missing viewer: $ERR"

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all launcher checks passed"
