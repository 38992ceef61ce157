#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest: the whole build, then the
# core and its tests again under AddressSanitizer and UndefinedBehaviorSanitizer, then the core
# and the tools cross-built for Windows under Wine (scripts/test-windows.sh), then every fuzz
# target for a few seconds (scripts/fuzz.sh, in build-fuzz/).
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$LEXMIRA_ROOT/scripts/install-deps.sh"
lexmira_build -DLEXMIRA_WERROR=ON
LEXMIRA_BUILD="$LEXMIRA_ROOT/build-asan" lexmira_build \
  -DLEXMIRA_GUI=OFF -DLEXMIRA_BENCH=OFF -DLEXMIRA_SANITIZE=ON -DLEXMIRA_WERROR=ON -DCMAKE_BUILD_TYPE=Debug
bash "$LEXMIRA_ROOT/scripts/check-style.sh" "$LEXMIRA_ROOT/build"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$LEXMIRA_ROOT/build" --output-on-failure -j "$(nproc)"
ctest --test-dir "$LEXMIRA_ROOT/build-asan" --output-on-failure -j "$(nproc)"
bash "$LEXMIRA_ROOT/scripts/test-windows.sh"
bash "$LEXMIRA_ROOT/scripts/fuzz.sh" 5
