#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (fuzzing and benchmarks
# are separate: see the README).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
cd build
# No retries: a test that fails once is a fault to find, not noise.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 --timeout 300
# The Debian package as the README builds it, held to Debian's rules: lintian must
# report no error and no warning.
if command -v lintian >/dev/null; then
  rm -f tarnvale_*.deb
  cpack -G DEB >/dev/null
  lintian --fail-on error,warning --tag-display-limit 0 tarnvale_*.deb
  echo "lintian: no error, no warning"
fi
