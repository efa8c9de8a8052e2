#!/usr/bin/env bash
# The README's first steps on a fresh clone: every command of the shell
# blocks above its first-steps marker, typed as it stands, in the clone's
# folder, with no display and no keyboard.
#
#   first_steps_test.sh SOURCE_DIR WORK_DIR
#
# A command passes when it ends with status 0, or, for a run that animates
# (its pauses run their length without a display), once its first entry is
# done and it still runs: it is then ended. A recording must leave its file.
# The quick start's scripts/test is left out: it is what runs this test. Each
# command has a deadline of its own, which covers the first build.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

source_dir=$1 work=$2
readme=$source_dir/README.md
marker='<!-- The shell blocks above this line are the first steps'
grep -qF -- "$marker" "$readme" || fail "README.md has no first-steps marker"

rm -rf "$work"
mkdir -p "$work"
clone=$work/clone
# The commit under test, cloned as a newcomer would, without the build
# folders or anything else that is not committed.
timeout 120 git clone --quiet --no-local "$source_dir" "$clone"
timeout 60 git -C "$clone" checkout --quiet --detach "$(git -C "$source_dir" rev-parse HEAD)"

# The shell blocks: lines indented by four spaces after a blank line (and
# the lines after them), or inside ```sh, ```bash or ```shell fences.
awk -v marker="$marker" '
  index($0, marker) == 1 { exit }
  /^```(sh|bash|shell)$/ { fenced = 1; next }
  /^```/ { fenced = 0; next }
  fenced { print; next }
  /^    [^ ]/ && (previous_blank || indented) { indented = 1; sub(/^    /, ""); print; previous_blank = 0; next }
  { indented = 0; previous_blank = ($0 ~ /^[ \t]*$/) }
' "$readme" | sed '/^[[:space:]]*$/d' >"$work/commands"
[ -s "$work/commands" ] || fail "no shell commands found above the marker"
grep -q '^scripts/run' "$work/commands" || fail "the first steps do not run scripts/run"

still_running() { kill -0 "$1" 2>/dev/null; }

count=0
while IFS= read -r command; do
  case "$command" in
    scripts/test | scripts/test\ *) echo "skipped (this test is part of it): $command"; continue ;;
  esac
  count=$((count + 1))
  out=$work/$count.out err=$work/$count.err
  # setsid: the command leads a session of its own, which ends it as a whole.
  (cd "$clone" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
    setsid timeout 900 bash -c "$command" </dev/null >"$out" 2>"$err") &
  pid=$!
  status=""
  deadline=$((SECONDS + 900))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if ! still_running "$pid"; then
      status=0
      wait "$pid" || status=$?
      break
    fi
    # An animated run: its first entry has its time, the second has begun.
    # A recording prints the same names but waits for no pause: it runs to
    # its end.
    if [[ "$command" != scripts/record* ]] && grep -qx 'Shaker Sort' "$out" 2>/dev/null; then
      pkill -TERM -s "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
      status=animated
      break
    fi
    sleep 0.2
  done
  [ -n "$status" ] || { pkill -KILL -s "$pid" 2>/dev/null || true; fail "still running after 900 s: $command"; }
  if [ "$status" != 0 ] && [ "$status" != animated ]; then
    cat "$err" >&2
    fail "status $status: $command"
  fi
  case "$command" in
    scripts/record\ *)
      recorded=$(awk '{ print $NF }' <<<"${command%%#*}")
      [ -s "$clone/$recorded" ] || fail "$command: wrote no $recorded" ;;
    *) grep -qx 'Bubble Sort' "$out" || { cat "$out" "$err" >&2; fail "$command: no names on standard output"; } ;;
  esac
  echo "ok ($status): $command"
done <"$work/commands"
[ "$count" -ge 3 ] || fail "only $count first-step commands ran"
echo "first steps: ok ($count commands)"
