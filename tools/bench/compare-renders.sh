#!/usr/bin/env bash
# Renders one input through two builds of the plug-in over a set of settings
# and compares the outputs sample for sample: for proving that a speed-up
# leaves the sound as it was.
# usage: compare-renders.sh RENDER_BEFORE PLUGIN_BEFORE RENDER_AFTER PLUGIN_AFTER IN.wav [TOLERANCE]
# The tolerance (default 0) is the largest absolute difference accepted.
set -euo pipefail
[ $# -ge 5 ] || { sed -n 2,6p "$0"; exit 2; }
RB=$1 PB=$2 RA=$3 PA=$4 IN=$5 TOL=${6:-0}
WORK=$(mktemp -d); trap 'rm -rf "$WORK"' EXIT
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config; mkdir -p "$XDG_CONFIG_HOME"

# CLAP parameter ids (tarvel-render lists them): 1846362080 Global Mode, 2711821760
# Channel Mode, 1356429947 Phase, 593551995 FX Route, 896829815 / 122033681 Tremolo /
# Reverb Mode, 1283026428 / 2182761878 Tremolo / Reverb Bypass, 516209571 Tails,
# 4143753898 Drive, 2462013447 Speed, 3514249192 Sync Mode, 1633120158 Tap Tempo.
# Original (Global Mode 0) is left out: its noise floor is seeded anew by every
# instance. The engine test RenderReference compares it, with seeded noise.
SETTINGS=(
  ""
  "--set 1356429947=50"
  "--set 1846362080=1 --set 2711821760=2"
  "--set 1846362080=1 --set 2711821760=2 --set 593551995=1 --set 1356429947=25"
  "--set 1846362080=1 --set 2711821760=2 --set 593551995=2 --set 896829815=1 --set 122033681=1"
  "--set 1846362080=1 --set 2711821760=1 --set 1283026428=0 --set 516209571=1 --set 4143753898=1"
  "--set 1846362080=1 --set 2711821760=2 --set 2182761878=0 --set 4143753898=3 --set 2462013447=100"
  "--set 3514249192=2 --tempo 133 --playing"
  "--set 3514249192=1 --set 1633120158=90 --set 2462013447=80"
  "--set 1846362080=1 --set 2711821760=2 --set 1283026428=0 --set 2182761878=0 --set 516209571=0"
)
fail=0
for k in "${!SETTINGS[@]}"; do
  # shellcheck disable=SC2086
  "$RB" --plugin "$PB" --in "$IN" --out "$WORK/before.wav" --block 1024 ${SETTINGS[$k]} >/dev/null
  # shellcheck disable=SC2086
  "$RA" --plugin "$PA" --in "$IN" --out "$WORK/after.wav" --block 1024 ${SETTINGS[$k]} >/dev/null
  # The samples only: the WAV header carries a time stamp.
  sox -V1 "$WORK/before.wav" -t f32 "$WORK/before.raw"; sox -V1 "$WORK/after.wav" -t f32 "$WORK/after.raw"
  if cmp -s "$WORK/before.raw" "$WORK/after.raw"; then
    echo "identical: ${SETTINGS[$k]:-(defaults)}"; continue
  fi
  d=$(sox -m -v 1 "$WORK/after.wav" -v -1 "$WORK/before.wav" -n stats 2>&1 | awk '/Max level/{print $3}')
  if awk -v d="$d" -v t="$TOL" 'BEGIN{exit !(d <= t)}'; then
    echo "within $TOL (max $d): ${SETTINGS[$k]:-(defaults)}"
  else
    echo "DIFFERENT (max $d): ${SETTINGS[$k]:-(defaults)}"; fail=1
  fi
done
exit $fail
