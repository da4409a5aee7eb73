#!/bin/sh
# Every command a README names (the repository's own scripts, in its indented command lines)
# answers -h and --help at once: exit 0, a usage text with examples, and nothing built, installed
# or run on the way (cmake, ninja, apt-get, sudo and java are stand-ins here that leave a mark).
# Arguments: the source folder, a work folder.
set -eu
root="$1" work="$2"
rm -rf "$work" && mkdir -p "$work/bin"
for tool in cmake ctest ninja apt-get sudo dpkg-query java javac; do
  printf '#!/bin/sh\necho "%s $*" >> "%s/used"\nexit 1\n' "$tool" "$work" > "$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done
commands="$(for readme in "$root/README.md" "$root/hosts/desktop/README.md" "$root/hosts/jvm/README.md"; do
  sed -n 's/^    \(\$ \)\{0,1\}\([A-Z_]*= \)\{0,1\}\([a-z][a-z/]*\).*/\3/p' "$readme"
done | sort -u)"
checked=0 failed=0
for c in $commands; do
  [ -f "$root/$c" ] && [ -x "$root/$c" ] || continue
  for flag in -h --help; do
    rm -f "$work/used"
    status=0
    (cd "$work" && PATH="$work/bin:$PATH" SKYHOP_BUILD_DIR="$work/no-build" "$root/$c" "$flag" >"$work/out" 2>"$work/err") || status=$?
    why=""
    if [ "$status" -ne 0 ]; then why="exit $status"
    elif [ -f "$work/used" ]; then why="it ran $(head -1 "$work/used")"
    elif ! grep -qi 'usage' "$work/out"; then why="no usage on standard output"
    elif ! grep -qi 'example' "$work/out"; then why="no examples"
    fi
    if [ -n "$why" ]; then
      echo "CHECK FAILED: $c $flag: $why"; sed 's/^/  | /' "$work/err" | head -5
      failed=$((failed + 1))
    fi
  done
  checked=$((checked + 1))
done
echo "readme help: $checked commands, $failed failures"
[ "$checked" -ge 8 ] || { echo "CHECK FAILED: only $checked commands found in the READMEs"; exit 1; }
[ "$failed" -eq 0 ]
