#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (fuzzing and benchmarks
# are separate: see the README).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
cd build
# End-to-end launcher runs start a real JVM; one retry absorbs a run starved by a loaded machine,
# while a test that fails twice still fails the run.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 --timeout 300 --repeat until-pass:2
