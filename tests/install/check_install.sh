#!/usr/bin/env bash
# Checks an installed tree and the Debian package.
#
#   check_install.sh files    TREE EXPECTED_LIST DEMO_DIR PREFIX BUILD_PATH...
#   check_install.sh desktop  TREE VERSION
#   check_install.sh manuals  TREE
#   check_install.sh package  BUILD_DIR OUT_DIR EXPECTED_LIST VERSION
#
# TREE is the prefix folder of an installation (ROOT/PREFIX for a staged one).
set -uo pipefail

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
finish() {
  if ((failures)); then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
  exit 0
}

expected_list() { grep -v -e '^#' -e '^$' "$1" | sort; }

is_elf() { [[ "$(head -c 4 "$1" | od -An -c | tr -d ' ')" == '177ELF' ]]; }

# files: the tree holds exactly the expected files, with the right modes, the samples the build
# compiled, and no trace of where it was built or of the prefix it was installed under.
check_files() {
  local tree="$1" list="$2" demo="$3" prefix="$4"
  shift 4
  local actual
  actual="$(cd "$tree" && find . -mindepth 1 ! -type d -printf '%P\n' | sort)"
  if ! diff -u <(expected_list "$list") <(printf '%s\n' "$actual") >&2; then
    fail "the installed files differ from $list (- expected, + installed)"
  fi

  local path mode
  while IFS= read -r path; do
    mode="$(stat -c %a "$tree/$path")"
    case "$path" in
      bin/* | libexec/lexmira/*) [[ -x "$tree/$path" ]] || fail "$path is not executable ($mode)" ;;
      *) [[ ! -x "$tree/$path" ]] || fail "$path is executable ($mode)" ;;
    esac
    [[ -L "$tree/$path" ]] && fail "$path is a symbolic link"
  done <<<"$actual"

  local edition file
  for edition in tarvel mirnel lommer; do
    for file in "$tree/share/lexmira/samples/$edition"/*; do
      cmp -s "$file" "$demo/$edition/$edition/${file##*/}" ||
        fail "${file#"$tree/"} is not the sample the build compiled"
    done
  done

  local launcher
  for launcher in "$tree"/bin/lexmira-{tarvel,mirnel,lommer}; do
    sh -n "$launcher" || fail "${launcher#"$tree/"} is not valid sh"
    if command -v shellcheck >/dev/null; then
      shellcheck -s sh "$launcher" >&2 || fail "shellcheck finds faults in ${launcher#"$tree/"}"
    else
      echo "note: shellcheck is not installed; the launchers' lint is skipped" >&2
    fi
  done

  # Relocatable: no file names the prefix; only the binaries' debugging data name the build.
  local build_path
  while IFS= read -r path; do
    grep -qF -- "$prefix" "$tree/$path" && fail "$path holds the prefix $prefix"
    is_elf "$tree/$path" && continue
    for build_path in "$@"; do
      grep -qF -- "$build_path" "$tree/$path" && fail "$path holds the path $build_path"
    done
  done <<<"$actual"
}

# desktop: menu entries, icons and metainfo validate and agree with each other.
check_desktop() {
  local tree="$1" version="$2" entry output name exec icon
  for entry in "$tree"/share/applications/*.desktop; do
    name="${entry##*/}"
    output="$(desktop-file-validate "$entry" 2>&1)" || fail "desktop-file-validate rejects $name"
    [[ -z "$output" ]] || fail "desktop-file-validate on $name: $output"
    exec="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")"
    [[ -n "$exec" && "$exec" != */* && -x "$tree/bin/$exec" ]] ||
      fail "$name runs '$exec', which is no command installed in bin/"
    icon="$(sed -n 's/^Icon=//p' "$entry")"
    [[ -f "$tree/share/icons/hicolor/48x48/apps/$icon.png" ]] || fail "$name: no 48x48 icon $icon"
    [[ -f "$tree/share/icons/hicolor/scalable/apps/$icon.svg" ]] ||
      fail "$name: no scalable icon $icon"
    xmllint --noout "$tree/share/icons/hicolor/scalable/apps/$icon.svg" ||
      fail "the scalable icon $icon is not well-formed XML"
    [[ "$(file -b "$tree/share/icons/hicolor/48x48/apps/$icon.png")" == "PNG image data, 48 x 48"* ]] ||
      fail "the icon $icon.png is not a 48 x 48 PNG"
  done

  local info id
  for info in "$tree"/share/metainfo/*.metainfo.xml; do
    name="${info##*/}"
    id="${name%.metainfo.xml}"
    appstreamcli validate --no-net "$info" >&2 || fail "appstreamcli rejects $name"
    [[ -f "$tree/share/applications/$id.desktop" ]] || fail "$name: no desktop entry $id.desktop"
    # The newest release named first must be this build's version.
    [[ "$(grep -o -m 1 '<release version="[^"]*"' "$info")" == "<release version=\"$version\"" ]] ||
      fail "$name: its newest release is not $version"
  done
  output="$(appstreamcli validate-tree --no-net "$tree" 2>&1)" || fail "validate-tree fails"
  if grep -E '^ *[EW]:' <<<"$output" >&2; then fail "appstreamcli validate-tree warns"; fi
}

# manuals: every command has a page; pages render without a warning; the tools' pages name
# every option their --help shows.
check_manuals() {
  local tree="$1" page name command warnings text option
  for command in "$tree"/bin/*; do
    name="${command##*/}"
    page="$tree/share/man/man1/$name.1.gz"
    if [[ ! -f "$page" ]]; then
      fail "no manual page for $name"
      continue
    fi
    warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
      man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)"
    [[ -z "$warnings" ]] || fail "$name(1) renders with warnings: $warnings"
    text="$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null | col -b)"
    if ! grep -q "^NAME" <<<"$text" || ! grep -q "^ *$name - " <<<"$text"; then
      fail "$name(1) has no NAME line for $name"
    fi
    grep -q "^EXIT STATUS" <<<"$text" || fail "$name(1) has no EXIT STATUS section"
    case "$name" in
      lexmira-compile | lexmira-lookup)
        for option in $("$command" --help | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u); do
          grep -qF -- "$option" <<<"$text" || fail "$name(1) does not document $option"
        done
        ;;
    esac
  done
}

# package: cpack builds a .deb whose files are the expected ones, with computed dependencies.
check_package() {
  local build="$1" out="$2" list="$3" version="$4" deb
  rm -rf "$out"
  mkdir -p "$out"
  local start=$SECONDS
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log" >&2; fail "cpack failed"; return; }
  echo "cpack took $((SECONDS - start)) s"
  local debs=("$out"/lexmira_*.deb)
  [[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || { fail "cpack made no single lexmira_*.deb"; return; }
  deb="${debs[0]}"
  dpkg-deb -I "$deb"
  echo "package size: $(stat -c %s "$deb") bytes"

  local listing files
  listing="$(dpkg-deb -c "$deb")" || { fail "dpkg-deb cannot list $deb"; return; }
  files="$(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | sed 's|^\./usr/||' | sort)"
  diff -u <(expected_list "$list") <(printf '%s\n' "$files") >&2 ||
    fail "the package's files differ from $list (- expected, + packaged)"
  awk '$1 !~ /^d/ && $6 !~ /^\.\/usr\// {bad = 1} END {exit bad}' <<<"$listing" ||
    fail "the package installs files outside /usr"
  awk '$2 != "root/root" {bad = 1} END {exit bad}' <<<"$listing" ||
    fail "the package holds files not owned by root"
  awk '$1 !~ /^d/ && $6 ~ /^\.\/usr\/(bin|libexec\/lexmira)\// && $1 != "-rwxr-xr-x" {bad = 1}
       END {exit bad}' \
    <<<"$listing" || fail "a program in the package is not mode 755"

  [[ "$(dpkg-deb -f "$deb" Package)" == lexmira ]] || fail "the package is not named lexmira"
  [[ "$(dpkg-deb -f "$deb" Version)" == "$version" ]] || fail "the package's version is not $version"
  local depends names lib
  depends="$(dpkg-deb -f "$deb" Depends)"
  names="$(tr ',|' '\n' <<<"$depends" | awk '{print $1}')"
  # Written by dpkg-shlibdeps from the binaries, not by hand.
  for lib in libc6 libstdc++6 libqt6core6 libqt6widgets6 libqt6webenginewidgets6; do
    grep -qxF "$lib" <<<"$names" || fail "Depends lacks $lib: $depends"
  done

  dpkg-deb -x "$deb" "$out/root" || { fail "dpkg-deb cannot unpack $deb"; return; }
  local binary
  for binary in "$out"/root/usr/bin/lexmira-{compile,lookup} "$out"/root/usr/libexec/lexmira/*; do
    [[ "$(file -b "$binary")" == *", stripped"* ]] || fail "${binary#"$out/root"} is not stripped"
  done
  appstreamcli validate-tree --no-net "$out/root" >&2 || fail "validate-tree fails on the package"
}

command="${1:-}"
shift || true
case "$command" in
  files) check_files "$@" ;;
  desktop) check_desktop "$@" ;;
  manuals) check_manuals "$@" ;;
  package) check_package "$@" ;;
  *)
    echo "usage: $0 files|desktop|manuals|package ARGS..." >&2
    exit 2
    ;;
esac
finish
