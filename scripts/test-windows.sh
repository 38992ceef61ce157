#!/usr/bin/env bash
# Cross-builds the core, its tests and both tools for 64-bit Windows with Debian's MinGW-w64 and
# runs the core's and the tools' tests under Wine, headless, as on a Russian Windows (ANSI code
# page 1251). Installs what is missing first. The build goes to build-windows/ (LEXMIRA_BUILD_WINDOWS
# to change it); the Wine prefix and its locale live inside it, in wine/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LEXMIRA_BUILD_WINDOWS:-$root/build-windows}
started=$SECONDS
step() { printf '\n== %s (%ds)\n' "$1" $((SECONDS - started)); }

step "Packages for the Windows build"
# wine64 alone: the 64-bit loader and server, without the 32-bit half or the desktop tools.
# googletest is the source package: GoogleTest is built for Windows with the project.
# locales holds the locale sources the Russian locale for Wine is built from.
bash "$root/scripts/install-deps.sh" cmake ninja-build g++-mingw-w64-x86-64-posix \
  libz-mingw-w64-dev googletest wine64 locales
/usr/lib/wine/wine64 --version

step "Wine prefix and Russian locale in $build/wine"
# Made once; scripts/wine-run.sh, CTest's emulator, makes it on first use otherwise.
bash "$root/scripts/wine-run.sh" "$build/wine"

step "Cross build with MinGW-w64 into $build"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DLEXMIRA_GUI=OFF -DLEXMIRA_BENCH=OFF -DLEXMIRA_WERROR=ON >/dev/null
cmake --build "$build" -j "$(($(nproc) < 8 ? $(nproc) : 8))"
for exe in "$build"/tools/compile/lexmira-compile.exe "$build"/tools/lookup/lexmira-lookup.exe; do
  # Linked statically: only system DLLs, no MinGW runtime beside the program.
  dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | tr '\n' ' ')
  echo "$(basename "$exe") imports: $dlls"
done

step "Tests under Wine (core and tools)"
cd "$build"
status=0
ctest --output-on-failure -j "$(($(nproc) < 8 ? $(nproc) : 8))" || status=$?
# What was skipped, with the reason the test gave.
grep -h -A1 ': Skipped$' Testing/Temporary/LastTest.log 2>/dev/null | grep -v -e '^--$' | \
  sed 's/^/skipped: /' || true
WINEPREFIX="$build/wine/prefix" /usr/lib/wine/wineserver64 -w || true

step "Done: the Windows tests $([ $status -eq 0 ] && echo passed || echo FAILED)"
exit $status
