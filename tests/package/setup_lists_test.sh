#!/usr/bin/env bash
# Each command's list of packages in scripts/setup holds what that command
# uses, and scripts/run and scripts/package none of the test tools.
#
#   setup_lists_test.sh SCRIPTS_SETUP SOURCE_DIR PACKAGE_BUILD TEST_BUILD
#
# What a command uses is read from what it did on this machine: every file
# from /usr that the compiler read (its dependency files) or the linker took
# (the link lines) in PACKAGE_BUILD, scripts/package's own build, and in
# TEST_BUILD, this build; and every program that the tests, the benchmarks
# and the scripts start. Each must belong to a package that the command's
# list installs, or that one of them depends on, or that every Debian system
# has (Essential, or of priority "required").
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

setup=$1 source_dir=$2 package_build=$3 test_build=$4
[ -f "$package_build/CMakeCache.txt" ] || fail "no package build in $package_build (the build test failed?)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

commands=(run record package bench screenshot test)
for command in "${commands[@]}"; do
  "$setup" --list "$command" >"$scratch/$command.list" || fail "setup --list $command failed"
  [ -s "$scratch/$command.list" ] || fail "setup lists no package for $command"
done
"$setup" --list >"$scratch/all.list"
cmp -s "$scratch/all.list" "$scratch/test.list" || fail "scripts/test does not take every package"
# Each command that builds takes what scripts/run takes.
for command in record package bench screenshot; do
  missing=$(comm -23 <(sort "$scratch/run.list") <(sort "$scratch/$command.list"))
  [ -z "$missing" ] || fail "$command lacks what building needs: $missing"
done
! "$setup" --list bogus >/dev/null 2>&1 || fail "setup takes an unknown command"

# closure COMMAND: the installed packages that COMMAND's list pulls in.
closure() {
  # shellcheck disable=SC2046  # one package a word
  apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances $(cat "$scratch/$1.list") 2>/dev/null |
    grep -v '^[ <]' | sort -u
}
dpkg-query -W -f='${Package} ${Essential} ${Priority}\n' |
  awk '$2 == "yes" || $3 == "required" { print $1 }' | sort -u >"$scratch/base"
for command in run package test; do
  closure "$command" | sort -u - "$scratch/base" >"$scratch/$command.closure"
done

# The heavy tools that only the tests use never come with a build.
for tool in googletest libgtest-dev libgmock-dev libbenchmark-dev valgrind xvfb xdotool \
            imagemagick x11-utils ffmpeg lintian desktop-file-utils devscripts; do
  for command in run package; do
    ! grep -qxF "$tool" "$scratch/$command.closure" || fail "scripts/$command installs $tool"
  done
done

# owners FILE_OF_PATHS: "package path" for each path, or "- path" when no
# package holds it. Tried as written (less "..") and with its links resolved,
# and on either side of the merge of / into /usr.
owners() {
  local left=$scratch/owners.left found=$scratch/owners.found
  xargs -r -d '\n' realpath -s -m <"$1" >"$left"
  : >"$found"
  local pass
  for pass in as-written resolved usr-merged; do
    case $pass in
      resolved) xargs -r -d '\n' realpath -m <"$left" >"$left.next" ;;
      usr-merged) sed 's|^/usr/|/|; t; s|^/|/usr/|' "$left" >"$left.next" ;;
      *) cp "$left" "$left.next" ;;
    esac
    # "package[:arch][, other]: /path" for each path that a package holds.
    xargs -r -d '\n' dpkg-query -S <"$left.next" 2>/dev/null |
      grep -v '^diversion by ' | sed -n 's|^\([^:, ]*\)[^/]*: \(/.*\)$|\1 \2|p' |
      sort -u -k2,2 >"$left.owned" || true
    cat "$left.owned" >>"$found"
    grep -vxF -f <(cut -d' ' -f2- "$left.owned") "$left.next" >"$left" || true
    [ -s "$left" ] || break
  done
  cat "$found"
  sed 's/^/- /' "$left"
}

# check_paths COMMAND WHAT FILE_OF_PATHS: each path comes from COMMAND's closure.
check_paths() {
  local bad
  bad=$(owners "$3" | awk -v closure="$scratch/$1.closure" '
    BEGIN { while ((getline name < closure) > 0) ok[name] = 1 }
    $1 == "-" { printf " %s (in no package)", $2; next }
    !($1 in ok) { printf " %s (%s)", $2, $1 }')
  [ -z "$bad" ] || fail "scripts/$1 lacks a package for $2:$bad"
}

# build_inputs BUILD: every file outside the source and build folders that the
# compiler read or the linker took there, and the font compiled in.
build_inputs() {
  local build=$1
  {
    find "$build" -name '*.o.d' -exec cat {} + | tr ' \\' '\n\n'
    find "$build" -name link.txt -exec cat {} + | tr ' ' '\n'
    sed -n 's/^SORTBENCH_CONSOLE_FONT:FILEPATH=//p; s/^SORTBENCH_GZIP:FILEPATH=//p' "$build/CMakeCache.txt"
  } | sed 's/:$//' | grep '^/' | grep -v -e "^$source_dir/" -e "^$build/" | sort -u
}

build_inputs "$package_build" >"$scratch/package.inputs"
grep -q 'SDL' "$scratch/package.inputs" || fail "found no SDL header among the package build's inputs"
check_paths run "the Release build's inputs" "$scratch/package.inputs"
# CPack's own tools, and the flags of Debian's builds.
for program in dpkg-shlibdeps file strip dpkg-buildflags; do
  PATH=/usr/sbin:/usr/bin:/sbin:/bin command -v "$program" || fail "no $program on this machine"
done >"$scratch/package.tools"
cat "$scratch/package.inputs" >>"$scratch/package.tools"
check_paths package "the package build's tools and inputs" "$scratch/package.tools"

build_inputs "$test_build" >"$scratch/test.inputs"
grep -q 'gtest' "$scratch/test.inputs" || fail "found no GoogleTest header among the test build's inputs"
check_paths test "the test build's inputs" "$scratch/test.inputs"

# The words that stand where a shell command's name stands, less the
# keywords and the wrappers that start the next word (timeout, env, exec).
perl -ne '
  next if /^\s*#/;
  s/\s#\s.*$//;
  for my $part (split /\|\||&&|[|;`]|\$\(|\(\(?|\{|\}|\)|!\s/) {
    $part =~ s/^\s+//;
    1 while $part =~ s/^(?:then|do|else|elif|if|while|until|exec|nohup|command|sudo|"\$\{\w+\[@\]\}"|\w+=\S*|timeout(?:\s+-\S+(?:\s+\S+)?)*\s+[0-9.]+[smh]?|env(?:\s+-u\s+\S+|\s+\w+=\S*)*|wait_for\s+\d+)\s+//;
    print "$1\n" if $part =~ /^([A-Za-z][A-Za-z0-9_.+-]*)(?:\s|$)/;
  }' "$source_dir"/tests/*/*.sh "$source_dir"/bench/*.sh "$source_dir"/scripts/* |
  sort -u >"$scratch/words"
while read -r word; do
  [ "$(type -t "$word")" = file ] || continue   # builtins, keywords, functions
  PATH=/usr/sbin:/usr/bin:/sbin:/bin command -v "$word" || true
done <"$scratch/words" >"$scratch/programs"
for program in Xvfb xdotool ffprobe lintian; do
  grep -q "/$program\$" "$scratch/programs" || fail "the scan of the test scripts missed $program"
done
check_paths test "the programs that the tests and scripts start" "$scratch/programs"
echo "setup lists: ok"
