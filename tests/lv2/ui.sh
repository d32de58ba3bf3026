#!/usr/bin/env bash
# The LV2 panel's tests in an Xvfb of their own (skipped without Xvfb).
# Usage: ui.sh path/to/drubel_lv2ui_tests [gtest arguments]
set -euo pipefail
program=$1
shift
XVFB_SCREEN=1600x1200x24 . "$(dirname "$0")/../xvfb/xvfb.sh"
"$program" "$@"
