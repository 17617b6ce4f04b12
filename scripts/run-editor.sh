#!/usr/bin/env bash
# Installs what is missing, builds, and opens the editor on the sample game's project.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
exec build/bin/zq7editor "$PWD/sample-game/quest.game" "$@"
