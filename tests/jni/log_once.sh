#!/bin/sh
# log_once.sh LINE COMMAND...: runs COMMAND, passes its output on, and fails when its exit status
# does, or when LINE is not in its output exactly once.
line=$1
shift
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" > "$out" 2>&1
status=$?
cat "$out"
count=$(grep -cF -- "$line" "$out")
if [ "$count" -ne 1 ]; then
  echo "CHECK FAILED: \"$line\" logged $count times, not once"
  exit 1
fi
exit $status
