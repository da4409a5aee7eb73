#!/bin/sh
# The demo player's session made natively (skyhop_demo_script), then replayed in a JVM through
# libskyhop.so (the run command's classes): the JVM must play the same run, to the centimetre
# (the JVM reads the height from the leaderboard total, cut to two decimals), and end in runExit.
# Arguments: the recorder, java, the host classes, libskyhop.so, a work folder.
set -eu
recorder="$1" java="$2" classes="$3" library="$4" work="$5"
rm -rf "$work" && mkdir -p "$work/record" "$work/play"
"$recorder" --data "$work/record" --seed 1 --runs 1 --size 80x142 > "$work/demo.script"
expected="$(sed -n 's/^# run 1: \([0-9.]*\) m.*/\1/p' "$work/demo.script")"
[ -n "$expected" ] || { echo "CHECK FAILED: the demo player's script has no run"; exit 1; }
SKYHOP_SEED=1 "$java" -Xcheck:jni -Dskyhop.library="$library" -cp "$classes" jp.plumet.cmm.HostMain \
  --script "$work/demo.script" --data "$work/play" --fps 0 --size 80x142 > "$work/summary.txt"
cat "$work/summary.txt"
played="$(sed -n 's/^skyhop-jvm: run=1 mode=normal .*height=\([0-9.]*\)m .*end=result$/\1/p' "$work/summary.txt")"
[ -n "$played" ] || { echo "CHECK FAILED: the JVM did not finish the run"; exit 1; }
grep -q '^skyhop-jvm: 1 run(s)' "$work/summary.txt" || { echo "CHECK FAILED: not exactly one run"; exit 1; }
awk -v a="$expected" -v b="$played" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= 0.011) }' ||
  { echo "CHECK FAILED: native run $expected m, JVM run $played m"; exit 1; }
echo "demo replay: native $expected m, JVM $played m"
