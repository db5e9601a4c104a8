#!/usr/bin/env bash
# Installs a build, moves the tree, and uses it as a stranger would: installation_test.sh BUILD EXAMPLES
set -euo pipefail
build=$1 examples=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

# expect TEXT COMMAND...
expect() {
    local output
    output=$("${@:2}")
    diff -u <(echo "$1") <(echo "$output")
}

"$CMAKE" --install "$build" --prefix "$scratch/first" >/dev/null
prefix=$scratch/moved
mv first "$prefix"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
read -ra compile <<<"-std=c11 -Wall -Wextra -Wpedantic -Werror $(pkg-config --cflags zav)"
read -ra link <<<"$(pkg-config --libs zav)"

# Nothing may lead back to the build tree.
if find "$prefix" -name '*.so' -o -path '*/bin/zav' | xargs ldd | grep -F -e "$build" -e 'not found'; then
    exit 1
fi

# Given several files, the compiler takes each as a translation unit of its own. The declaration is for
# headers that hold only macros.
echo 'typedef int not_empty;' >not_empty.h
find "$prefix/include" -name '*.h' -exec "$CC" "${compile[@]}" -include not_empty.h -fsyntax-only -x c {} +

echo 'import("image"); print(Media::Image.new().class())' >image.zav
expect Image "$prefix/bin/zav" image.zav

"$CC" "${compile[@]}" "$examples/host/host.c" -o host "${link[@]}" -Wl,-rpath,"$(pkg-config --variable=libdir zav)"
expect $'The script got 2.0\nThe host reads 12.5664' ./host "$examples/host/circle.zav"

"$CC" "${compile[@]}" -shared -fPIC "$examples/plugin/norms.c" -o "$(pkg-config --variable=moduledir zav)/norms.so" \
    "${link[@]}"
expect 4.0 "$prefix/bin/zav" "$examples/plugin/norms.zav"
