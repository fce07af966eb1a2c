#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the installed tree: the program runs through its
# link on the PATH folder, its language folders, plug-in folder and marker sit beside the real program file,
# the manual page names every command and qualifier of the help, and the desktop entry, MIME type and icon
# are where the desktop looks. Under xvfb-run the installed program also registers itself at start.
#   install_test.sh CMAKE BUILD_DIR SOURCE_DIR
set -uo pipefail
cmake="$1"
build="$2"
source_dir="$3"
title="Corvex V2.22 (Apr  4 2000)"
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; else echo "ok: $1"; fi; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

if ! "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1
fi
corvex="$prefix/bin/corvex"
out=$("$corvex" --version); rc=$?
check "the installed program runs --version" '[ $rc -eq 0 ] && [ "$out" = "$title" ]'
program_dir=$(dirname "$(readlink -f "$corvex")")
check "bin/corvex leads to lib/corvex/corvex" '[ "$program_dir" = "$(cd "$prefix/lib/corvex" && pwd -P)" ]'
check "bin/corvex-farm leads to the farm beside it" '[ "$(readlink -f "$prefix/bin/corvex-farm")" = "$program_dir/corvex-farm" ] && [ -x "$program_dir/corvex-farm" ]'
for lang in 7 9; do
  check "language folder $lang beside the program" 'cmp -s "$program_dir/$lang/default.skn" "$source_dir/app/lang/$lang/default.skn"'
done
check "plug-in folder and installed marker beside the program" '[ -d "$program_dir/plugins" ] && [ -f "$program_dir/installed" ]'
writers=$("$corvex" --writers)
check "the installed program offers the RealMedia writer, its engine beside it" \
  '[ -f "$program_dir/RMBE3260.so" ] && [[ "$writers" == *"rmwriter.so: RealMedia(tm)"* ]]'

# The manual page names every option the help lists.
page="$prefix/share/man/man1/corvex.1"
if command -v man >/dev/null; then
  text=$(LC_ALL=C MANWIDTH=200 man -l "$page" 2>&1 | col -b)
else
  text=$(LC_ALL=C groff -man -Tascii "$page" 2>&1 | col -b)
fi
options=$("$corvex" --help | sed -n 's/^  \(-[^ ]*\).*/\1/p')
check "the help lists options" '[ "$(printf "%s\n" "$options" | wc -l)" -ge 4 ]'
for option in $options; do
  check "the manual page names $option" '[[ "$text" == *"$option"* ]]'
done
check "the manual page has its synopsis" '[[ "$text" == *"corvex --frame PROJECT.tap --output FILE.bmp [--time MS]"* ]]'

desktop="$prefix/share/applications/corvex.desktop"
check "desktop entry opens projects with corvex" 'grep -qx "Exec=\"corvex\" %f" "$desktop" && grep -qx "MimeType=application/x-corvex-project;" "$desktop"'
if command -v desktop-file-validate >/dev/null; then
  check "desktop-file-validate accepts the entry" 'desktop-file-validate "$desktop"'
fi
mime="$prefix/share/mime/packages/corvex-project.xml"
check "MIME type for *.tap" 'grep -q "type=\"application/x-corvex-project\"" "$mime" && grep -q "<glob pattern=\"\*.tap\"/>" "$mime"'
check "icon named by the entry" 'grep -qx "Icon=corvex" "$desktop" && [ -s "$prefix/share/icons/hicolor/scalable/apps/corvex.svg" ]'

# Started from the installed tree with a window, the program registers the project type for the user with
# the full path of the installed program.
if command -v xvfb-run >/dev/null; then
  registered="$work/data/applications/corvex.desktop"
  env -u CORVEX_REGISTER XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
      "$1" >/dev/null 2>&1 & pid=$!
      for _ in $(seq 1 150); do [ -e "$2" ] && break; sleep 0.2; done
      sleep 0.2
      kill -TERM "$pid"; wait "$pid"' _ "$corvex" "$registered"
  check "the installed program registers itself at start" 'grep -qxF "Exec=\"$program_dir/corvex\" %f" "$registered"'
fi
exit $fail
