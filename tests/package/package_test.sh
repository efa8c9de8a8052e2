#!/usr/bin/env bash
# The Debian package as a user's machine gets it.
#
#   package_test.sh build SCRIPTS_PACKAGE WORK    scripts/package into WORK/build,
#                                                 the .deb extracted into WORK/root
#   package_test.sh contents WORK VERSION SOURCE  file list, fields, permissions, icons,
#                                                 the copyright file against SOURCE
#   package_test.sh run WORK                      the extracted sortbench -g, no display
#   package_test.sh lintian WORK                  no errors and no warnings
#   package_test.sh hardening WORK                hardening-check on every program
#   package_test.sh desktop WORK                  the desktop entry and what it names
#   package_test.sh manual WORK VERSION           every program's page, rendered cleanly,
#                                                 dated as the changelog's latest release
#   package_test.sh reproducible SOURCE WORK      two fresh clones of SOURCE's HEAD
#                                                 packaged to the same bytes
#   package_test.sh setup SCRIPTS_SETUP           its package manager's chatter on stderr
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

deb_of() {
  local deb
  deb=$(cat "$1/deb-path" 2>/dev/null) || fail "no package built in $1 (the build test failed?)"
  [ -f "$deb" ] || fail "$deb is gone"
  echo "$deb"
}

build() {
  local script=$1 work=$2
  rm -rf "$work/root" "$work/deb-path"
  mkdir -p "$work"
  local out="$work/package.out" status=0
  # A strict umask, as some users have: the package's modes must not follow it.
  (umask 077 && "$script" "$work/build") >"$out" 2>"$work/package.err" || status=$?
  [ "$status" -eq 0 ] || { tail -n 40 "$work/package.err" >&2; fail "scripts/package exited $status"; }
  # Its standard output is the path and nothing else, so that scripts can use it.
  [ "$(wc -l <"$out")" -eq 1 ] || { cat "$out" >&2; fail "scripts/package printed more than one line"; }
  local deb
  deb=$(cat "$out")
  [ -f "$deb" ] || fail "scripts/package printed '$deb', which is no file"
  echo "$deb" >"$work/deb-path"
  mkdir -p "$work/root"
  dpkg-deb -x "$deb" "$work/root"
  echo "package: $deb"
}

contents() {
  local work=$1 version=$2 source=$3 deb
  deb=$(deb_of "$work")
  local arch
  arch=$(dpkg --print-architecture)
  [ "$(basename "$deb")" = "sortbench_${version}_${arch}.deb" ] ||
    fail "the package is $(basename "$deb"), not sortbench_${version}_${arch}.deb"

  field() { dpkg-deb -f "$deb" "$1"; }
  local name value
  while read -r name value; do
    [ "$(field "$name")" = "$value" ] || fail "$name is '$(field "$name")', not '$value'"
  done <<EOF_FIELDS
Package sortbench
Version $version
Architecture $arch
Section education
Priority optional
EOF_FIELDS
  grep -q '^[^<]\+ <[^@> ]\+@[^> ]\+>$' <<<"$(field Maintainer)" ||
    fail "Maintainer '$(field Maintainer)' is not a name and an address"
  # Computed from the binaries: versioned entries for the C library and SDL.
  local depends
  depends=$(field Depends)
  { grep -q 'libc6 (>= [0-9.]\+)' <<<"$depends" && grep -q 'libsdl2-2\.0-0 (>= [0-9.]\+)' <<<"$depends"; } ||
    fail "Depends '$depends' does not come from the binaries' libraries"

  local listing="$work/listing"
  dpkg-deb -c "$deb" >"$listing"
  # Owner and mode: directories and programs 0755, every other file 0644.
  local bad
  bad=$(awk '
    $2 != "root/root" { print "owner " $2 ": " $NF; next }
    $1 ~ /^d/ { if ($1 != "drwxr-xr-x") print $1 ": " $NF; next }
    $NF ~ /^\.\/usr\/bin\/[^\/]+$/ { if ($1 != "-rwxr-xr-x") print $1 ": " $NF; next }
    { if ($1 != "-rw-r--r--") print $1 ": " $NF }' "$listing")
  [ -z "$bad" ] || fail "wrong owner or mode: $bad"

  local expected=(
    usr/bin/sortbench
    usr/share/applications/sortbench.desktop
    usr/share/doc/sortbench/changelog.gz
    usr/share/doc/sortbench/copyright
    usr/share/man/man1/sortbench.1.gz
  )
  local size
  for size in 16 32 48 64 128 256; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/sortbench.png")
  done
  # ffmpeg only makes the recorder's MP4 files: suggested, never pulled in.
  [ -z "$(field Recommends)" ] || fail "Recommends '$(field Recommends)': nothing is needed that much"
  ! grep -qw ffmpeg <<<"$depends" || fail "Depends '$depends' names ffmpeg"
  local suggests
  suggests=$(field Suggests)
  if [ -e "$work/root/usr/bin/sortbench-record" ]; then
    expected+=(usr/bin/sortbench-record usr/share/man/man1/sortbench-record.1.gz)
    [ "$suggests" = ffmpeg ] || fail "the recorder is packaged, but Suggests is '$suggests', not ffmpeg"
  else
    [ -z "$suggests" ] || fail "Suggests '$suggests' without the recorder"
  fi
  local files
  files=$(awk '$1 !~ /^d/ { sub(/^\.\//, "", $NF); print $NF }' "$listing" | sort)
  [ "$files" = "$(printf '%s\n' "${expected[@]}" | sort)" ] || {
    diff <(printf '%s\n' "${expected[@]}" | sort) <(echo "$files") >&2 || true
    fail "the package's files differ from the expected ones (< expected, > packaged)"
  }

  local program
  for program in "$work"/root/usr/bin/*; do
    file -b "$program" | grep -q 'ELF.*, stripped' || fail "$program is not a stripped ELF file"
    # Nor the compiler's version note, which strip leaves.
    ! readelf -S --wide "$program" | grep -q ' \.comment ' || fail "$program has a .comment section"
  done

  # Each icon: its size, a clear corner, and the window's black, light red and
  # light green inside a light-grey edge, opaque, and nothing else.
  for size in 16 32 48 64 128 256; do
    local icon="$work/root/usr/share/icons/hicolor/${size}x${size}/apps/sortbench.png"
    [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "$icon is not ${size}x${size}"
    local colours
    colours=$(convert "$icon" -unique-colors -depth 8 txt:- | grep -o '#[0-9A-F]\{8\}' | sort | tr '\n' ' ')
    [ "$colours" = "#00000000 #000000FF #55FF55FF #AAAAAAFF #FF5555FF " ] ||
      fail "$icon has the colours $colours"
    [ "$(convert "$icon" -depth 8 -format '%[hex:p{0,0}]' info:)" = 00000000 ] ||
      fail "$icon has no clear margin"
  done

  # The licences: the program's and the compiled-in console font's.
  local copyright="$work/root/usr/share/doc/sortbench/copyright"
  head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
  local line
  for line in 'Copyright: 2026 The sortbench developers' 'License: MIT' 'License: X11' \
              'Copyright: 2000, 2001 Dmitry Bolkhovityanov'; do
    grep -qxF "$line" "$copyright" || fail "the copyright file lacks '$line'"
  done
  grep -q 'Lat15-VGA16' "$copyright" || fail "the copyright file does not name the console font"
  # Its Files: patterns name what is in the source tree.
  local pattern
  while read -r pattern; do
    [ "$pattern" = '*' ] && continue
    # shellcheck disable=SC2086  # the pattern is a glob
    compgen -G "$source/$pattern" >/dev/null || fail "the copyright file's Files: $pattern is not in the source"
  done < <(sed -n 's/^Files: //p' "$copyright" | tr ' ' '\n')
  zcat "$work/root/usr/share/doc/sortbench/changelog.gz" | head -n 1 |
    grep -q "^sortbench ($version) " || fail "the changelog's latest release is not $version"
  echo "package contents: ok"
}

run() {
  local work=$1 status=0
  deb_of "$work" >/dev/null
  local out="$work/run.out" err="$work/run.err"
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 300 \
    "$work/root/usr/bin/sortbench" -g </dev/null >"$out" 2>"$err" || status=$?
  [ "$status" -eq 0 ] || { cat "$err" >&2; fail "the packaged sortbench exited $status"; }
  { [ "$(wc -l <"$err")" -eq 1 ] && grep -q '^sortbench: no display available' "$err"; } ||
    { cat "$err" >&2; fail "stderr should hold the one no-display line"; }
  local labels
  labels=$(printf '%s\n' "Bubble Sort" "Shaker Sort" "Selection Sort" "Insert Sort" "Shell Sort" \
    "Shell Sort 2" "Quick Sort" "Rapid Sort" "Fast Sort" "Bubble Sort 2" "Quick Sort 2" \
    "NX_QSort" "Kelbrin_QSort")
  [ "$(wc -l <"$out")" -eq 26 ] || { cat "$out" >&2; fail "expected 26 lines"; }
  [ "$(sed -n 'p;n' "$out")" = "$labels" ] || { cat "$out" >&2; fail "the labels differ"; }
  [ "$(sed -n 'n;p' "$out" | grep -c '^  Elaps: [ 0-9][0-9]\.[0-9]\{7\} s$')" -eq 13 ] ||
    { cat "$out" >&2; fail "expected a time line under each label"; }
  echo "packaged program: ok"
}

run_lintian() {
  local work=$1 deb
  deb=$(deb_of "$work")
  local report="$work/lintian.txt" status=0
  # Informational tags are printed too; warnings fail like errors.
  lintian --fail-on error,warning --display-level '>=info' "$deb" >"$report" 2>"$work/lintian.err" ||
    status=$?
  cat "$report"
  [ "$status" -eq 0 ] || fail "lintian exited $status"
  ! grep -q '^[EW]: ' "$report" || fail "lintian reports errors or warnings"
  echo "lintian: ok"
}

# hardening-check: the stack protector, fortified functions, a position-
# independent program, read-only relocations and immediate binding. Not
# control-flow protection: Debian 12's C library start files are not marked
# for it, so that no program linked there can be, whatever its own flags.
hardening() {
  local work=$1 program report
  deb_of "$work" >/dev/null
  for program in "$work"/root/usr/bin/*; do
    report=$(hardening-check --nocfprotection "$program" 2>&1) ||
      { echo "$report" >&2; fail "hardening-check fails on $program"; }
    local line
    for line in 'Position Independent Executable: yes' 'Stack protected: yes' \
                'Fortify Source functions: yes' 'Read-only relocations: yes' 'Immediate binding: yes'; do
      grep -qF "$line" <<<"$report" || { echo "$report" >&2; fail "$program: no '$line'"; }
    done
  done
  echo "hardening: ok"
}

desktop() {
  local work=$1
  deb_of "$work" >/dev/null
  local entry="$work/root/usr/share/applications/sortbench.desktop" report
  report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
  [ -z "$report" ] || fail "desktop-file-validate: $report"
  # What it names must be in the package, and a window is no terminal program.
  key() { sed -n "s/^$1=//p" "$entry"; }
  local exec icon
  exec=$(key Exec)
  icon=$(key Icon)
  [ -x "$work/root/usr/bin/${exec%% *}" ] || fail "Exec=$exec is not a packaged program"
  [ -f "$work/root/usr/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "Icon=$icon is not a packaged icon"
  [ "$(key Terminal)" = false ] || fail "Terminal should be false"
  local name
  for name in Name Comment Categories; do
    [ -n "$(key "$name")" ] || fail "the entry has no $name"
  done
  echo "desktop entry: ok"
}

manual() {
  local work=$1 version=$2
  deb_of "$work" >/dev/null
  local program
  for program in "$work"/root/usr/bin/*; do
    local page
    page="$work/root/usr/share/man/man1/$(basename "$program").1.gz"
    [ -f "$page" ] || fail "$(basename "$program") has no manual page"
    local warnings
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) ||
      fail "man could not render $page"
    [ -z "$warnings" ] || fail "man warns on $page: $warnings"
    zcat "$page" | grep -q "^\.TH .*\"sortbench $version\"" || fail "$page does not give version $version"
    # Dated as the latest release in the changelog, which its first sign-off
    # line closes.
    local signed released
    signed=$(zcat "$work/root/usr/share/doc/sortbench/changelog.gz" | sed -n 's/^ -- .*>  //p' | head -n 1)
    released=$(date -u -d "$signed" +%Y-%m-%d) || fail "the changelog's date '$signed' is no date"
    [ "$(zcat "$page" | sed -n 's/^\.TH [^ ]* [^ ]* "\([^"]*\)".*/\1/p')" = "$released" ] ||
      fail "$page is dated '$(zcat "$page" | sed -n 's/^\.TH //p')', not the release's $released"
  done
  # The sections that the page of sortbench itself must hold.
  local rendered
  rendered=$(MANWIDTH=80 man -l "$work/root/usr/share/man/man1/sortbench.1.gz" 2>/dev/null)
  local section
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS "WITHOUT A DISPLAY" "EXIT STATUS" FILES; do
    grep -qx "$section" <<<"$rendered" || fail "sortbench(1) has no section $section"
  done
  echo "manual pages: ok"
}

# scripts/setup with every package missing and a package manager that talks:
# its standard output stays empty, and stderr says in one line what it installs.
setup() {
  local script=$1
  # Not local: the exit trap needs it.
  fake=$(mktemp -d)
  trap 'rm -rf "$fake"' EXIT
  printf '#!/bin/sh\nexit 1\n' >"$fake/dpkg-query"
  printf '#!/bin/sh\necho "apt-get $*"\necho "apt-get $*" >>"%s/calls"\n' "$fake" >"$fake/apt-get"
  printf '#!/bin/sh\nexec "$@"\n' >"$fake/sudo"
  chmod +x "$fake"/*
  local status=0
  PATH="$fake:$PATH" "$script" >"$fake/out" 2>"$fake/err" || status=$?
  [ "$status" -eq 0 ] || { cat "$fake/err" >&2; fail "setup exited $status"; }
  [ ! -s "$fake/out" ] || { cat "$fake/out" >&2; fail "setup wrote to standard output"; }
  [ "$(grep -c '^setup: installing ' "$fake/err")" -eq 1 ] || fail "setup does not say once what it installs"
  grep -q '^apt-get install .* lintian' "$fake/calls" || fail "setup did not install lintian: $(cat "$fake/calls")"
  grep -q '^apt-get install' "$fake/err" || fail "the package manager's output is lost"
  echo "setup: ok"
}

# Two fresh clones of the source's HEAD, in folders of different names and
# under different umasks, time zones and locales, packaged one after the
# other: the two packages are the same bytes.
reproducible() {
  local source=$1 work=$2
  git -C "$source" rev-parse --verify -q HEAD >/dev/null ||
    { echo "SKIP: $source is no git work tree with a commit"; exit 77; }
  rm -rf "$work"
  mkdir -p "$work"
  local clone
  for clone in first second-clone; do
    git clone -q --no-hardlinks "$source" "$work/$clone" || fail "cannot clone $source"
  done
  # A compiler launcher's cache could hand the second build the first one's
  # objects.
  local status=0
  (umask 022 && env -u CMAKE_CXX_COMPILER_LAUNCHER TZ=UTC LC_ALL=C.UTF-8 \
    "$work/first/scripts/package") >"$work/first.path" 2>"$work/first.err" || status=$?
  [ "$status" -eq 0 ] || { tail -n 40 "$work/first.err" >&2; fail "the first build exited $status"; }
  (umask 077 && env -u CMAKE_CXX_COMPILER_LAUNCHER TZ=Pacific/Kiritimati LC_ALL=C \
    "$work/second-clone/scripts/package") >"$work/second.path" 2>"$work/second.err" || status=$?
  [ "$status" -eq 0 ] || { tail -n 40 "$work/second.err" >&2; fail "the second build exited $status"; }
  local first second
  first=$(cat "$work/first.path") second=$(cat "$work/second.path")
  if cmp -s "$first" "$second"; then
    echo "reproducible: ok ($(sha256sum <"$first" | cut -c1-16))"
    rm -rf "$work"
    return 0
  fi

  # Where they differ: the members of the archive, then the files and the
  # listings of the two tar members.
  local side
  for side in first second; do
    mkdir -p "$work/$side.ar/data" "$work/$side.ar/control"
    (cd "$work/$side.ar" && ar x "$(cat "$work/$side.path")")
    ar tv "$(cat "$work/$side.path")" >"$work/$side.ar/members"
    tar -xf "$work/$side.ar"/data.tar.* -C "$work/$side.ar/data"
    tar -xf "$work/$side.ar"/control.tar.* -C "$work/$side.ar/control"
    tar -tvf "$work/$side.ar"/data.tar.* >"$work/$side.ar/listing"
  done
  diff "$work/first.ar/members" "$work/second.ar/members" >&2 || true
  diff -r "$work/first.ar/data" "$work/second.ar/data" >&2 || true
  diff -r "$work/first.ar/control" "$work/second.ar/control" >&2 || true
  diff "$work/first.ar/listing" "$work/second.ar/listing" >&2 || true
  fail "two builds of the same commit differ: $first and $second (kept in $work)"
}

mode=${1:-}
shift || true
case "$mode" in
  build) build "$@" ;;
  contents) contents "$@" ;;
  run) run "$@" ;;
  lintian) run_lintian "$@" ;;
  hardening) hardening "$@" ;;
  desktop) desktop "$@" ;;
  manual) manual "$@" ;;
  reproducible) reproducible "$@" ;;
  setup) setup "$@" ;;
  *) fail "usage: package_test.sh build|contents|run|lintian|hardening|desktop|manual|reproducible|setup ..." ;;
esac
