#!/usr/bin/env bash
# check_install.sh <build folder>
# Installs the build into a scratch prefix, checks every installed file and
# the desktop files, then builds the .deb and checks its contents and its
# library dependencies.
set -uo pipefail
build="$1"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
passed=0
failed=0
check() {  # check <description> <command...>
  local what="$1"; shift
  if "$@" >"$scratch/out" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $what"
    sed 's/^/    /' "$scratch/out"
  fi
}

# 1. cmake --install into a staging folder
DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1 \
  || { echo "FAIL: install"; cat "$scratch/install.log"; exit 1; }
root="$scratch/root/usr"
expected=(
  bin/orvane
  bin/orvane-cli
  libexec/orvane/orvane
  libexec/orvane/QIVGenerator.qiv
  share/applications/org.orvane.Orvane.desktop
  share/metainfo/org.orvane.Orvane.metainfo.xml
  share/mime/packages/org.orvane.Orvane.xml
  share/orvane/examples/QIVGenerator.qiv
  share/icons/hicolor/scalable/apps/org.orvane.Orvane.svg
)
for size in 16 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/org.orvane.Orvane.png")
done
for f in "${expected[@]}"; do
  check "installed: $f" test -e "$root/$f"
done
check "bin/orvane links to the program" test "$(readlink -f "$root/bin/orvane")" = "$(readlink -f "$root/libexec/orvane/orvane")"
check "desktop entry validates" desktop-file-validate "$root/share/applications/org.orvane.Orvane.desktop"
check "metainfo validates" appstreamcli validate --no-net "$root/share/metainfo/org.orvane.Orvane.metainfo.xml"
check "installed orvane-cli runs" "$root/bin/orvane-cli" check "$root/share/orvane/examples/QIVGenerator.qiv"
check "installed orvane-cli draws without a display" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
  "$root/bin/orvane-cli" draw "$root/share/orvane/examples/QIVGenerator.qiv" -o "$scratch/timing.svg"

# 2. the Debian package
(cd "$scratch" && cpack -G DEB -B "$scratch/pkg" --config "$build/CPackConfig.cmake") >"$scratch/cpack.log" 2>&1 \
  || { echo "FAIL: cpack"; cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/pkg/*.deb 2>/dev/null | head -n 1)
check "a .deb was built" test -f "$deb"
if [ -f "$deb" ]; then
  dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' >"$scratch/contents"
  for f in "${expected[@]}"; do
    check "package holds $f" grep -qx "usr/$f" "$scratch/contents"
  done
  check "package holds nothing but /usr" bash -c "! grep -v '^usr/' '$scratch/contents' | grep -q ."
  depends=$(dpkg-deb -f "$deb" Depends)
  check "dependencies come from dpkg-shlibdeps (Qt Widgets)" bash -c "grep -q 'libqt6widgets6' <<<'$depends'"
  check "dependencies come from dpkg-shlibdeps (Qt SVG)" bash -c "grep -q 'libqt6svg6' <<<'$depends'"
  check "dependencies include the C++ runtime" bash -c "grep -q 'libstdc++6' <<<'$depends'"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
