#!/usr/bin/env bash
# install-test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "install-test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/corvane-host bin/corvane-pack bin/corvane-dev include/corvane/corvane-plugin.h \
            share/corvane/page/corvane.js share/corvane/page/corvane.mjs share/corvane/page/corvane.d.ts \
            share/corvane/page/package.json share/cmake/Corvane/CorvaneConfig.cmake \
            share/pkgconfig/corvane-plugin.pc; do
  [ -f "$prefix/$file" ] || fail "$file was not installed"
done
for tool in corvane-pack corvane-dev; do [ -x "$prefix/bin/$tool" ] || fail "$tool is not executable"; done

# The installed corvane-pack finds the host beside itself.
"$prefix/bin/corvane-pack" "$build/apps/demo" -o "$work/demo"
"$prefix/bin/corvane-pack" --list "$work/demo" | grep -qx index.html || fail "the packed demo has no index.html"
# A new application made by the installed tool carries the installed page library.
"$prefix/bin/corvane-pack" --init "$work/hello" >/dev/null
cmp -s "$work/hello/corvane.js" "$prefix/share/corvane/page/corvane.js" || fail "--init copied another corvane.js"

# pkg-config names the installed header, not the source tree's.
export PKG_CONFIG_PATH=$prefix/share/pkgconfig
cflags=$(pkg-config --cflags corvane-plugin)
cflags=${cflags% }
[ "$(cd "${cflags#-I}" && pwd)" = "$prefix/include/corvane" ] || fail "pkg-config gives $cflags"
cc -std=c11 -shared -fPIC -fvisibility=hidden $cflags -o "$work/pkg-config-plugin.so" \
  "$source/examples/plugin/ExamplePlugin.c" -pthread
nm -D --defined-only "$work/pkg-config-plugin.so" | grep -qw RegisterCallback || fail "no exports via pkg-config"

# find_package(Corvane) gives Corvane::plugin and the page folder.
cmake -S "$here/plugin" -B "$work/cmake-plugin" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DPLUGIN_SOURCE="$source/examples/plugin/ExamplePlugin.c" >/dev/null
cmake --build "$work/cmake-plugin" >/dev/null
nm -D --defined-only "$work/cmake-plugin/libinstalled-plugin.so" | grep -qw RegisterCallback \
  || fail "no exports via find_package"
[ "$(cat "$work/cmake-plugin/page-dir.txt")" = "$prefix/share/corvane/page" ] || fail "Corvane_PAGE_DIR is wrong"
grep -Eq -- "(-I|-isystem )$prefix/include/corvane" "$work/cmake-plugin/build.ninja" || fail "the plug-in did not use the installed header"
echo "install-test: passed"
