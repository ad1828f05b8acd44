#!/usr/bin/env bash
# Builds the libraries of the browser build from Debian's source packages with Debian's emscripten,
# once per machine: the result is kept outside the clone under a key made of the source versions,
# the compiler's version and this recipe, so a repeat run finds it and a changed one builds anew.
# Prints the prefix that holds include/ and lib/ as its last line.
set -euo pipefail

cache_root=${PLUMBROOK_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/plumbrook/web}
jobs=${PLUMBROOK_JOBS:-$(nproc)}
# Debian's emscripten finds its JavaScript optimiser's parser (acorn) among Debian's node modules.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
sources=(libsdl2 libsdl2-mixer bullet recastnavigation)

# A private APT configuration with source indexes made from the system's own package sources: the
# system's configuration, lists and archive cache are left as they are.
apt_dir=$cache_root/apt
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
rm -f "$apt_dir/sources.list.d/"*
for f in /etc/apt/sources.list.d/*.sources; do
  [ -e "$f" ] && sed -E 's/^Types:.*$/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -e "$f" ] && sed -nE 's/^deb(\s)/deb-src\1/p' "$f" >>"$apt_dir/sources.list.d/system.list"
done
apt_options=(
  -o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
  -o "APT::Sandbox::User=$(id -un)" -o "Debug::NoLocking=1")
# A source that has no source index (a third-party repository) only warns; the fetch below tells.
apt-get "${apt_options[@]}" -qq update >"$apt_dir/update.log" 2>&1 || cat "$apt_dir/update.log" >&2

dscs=()
for s in "${sources[@]}"; do
  dsc=$(apt-get "${apt_options[@]}" -qq source --print-uris "$s" | awk '{print $2}' | grep '\.dsc$' | head -1)
  [ -n "$dsc" ] || { echo "web deps: no source package $s (see $apt_dir/update.log)" >&2; exit 1; }
  dscs+=("$dsc")
done
gtest_version=$(dpkg-query -W -f='${Version}' googletest)
key=$( { printf '%s\n' "${dscs[@]}" "$gtest_version"; emcc --version | head -1; cat "$0"; } | sha256sum | cut -c1-16)
prefix=$cache_root/deps-$key
if [ -f "$prefix/.complete" ]; then
  echo "web deps: reusing $prefix" >&2
  echo "$prefix"
  exit 0
fi

echo "web deps: building ${dscs[*]} and googletest $gtest_version into $prefix" >&2
work=$cache_root/work-$key
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
(cd "$work" && apt-get "${apt_options[@]}" -qq source "${sources[@]}" >/dev/null)

flags="-O2"
configure() { # source dir, build dir, cmake options...
  local src=$1 build=$2
  shift 2
  emcmake cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DBUILD_SHARED_LIBS=OFF "$@" >"$build.log" 2>&1 ||
    { cat "$build.log" >&2; exit 1; }
  cmake --build "$build" -j "$jobs" >>"$build.log" 2>&1 || { tail -40 "$build.log" >&2; exit 1; }
  cmake --install "$build" >>"$build.log" 2>&1 || { tail -40 "$build.log" >&2; exit 1; }
}
src() { find "$work" -mindepth 1 -maxdepth 1 -type d -name "$1-[0-9]*" | head -1; }

configure "$(src libsdl2)" "$work/build-sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_THREADS=OFF
# WAV only: the engine decodes OGG itself with stb_vorbis, which the mixer's copy would clash with.
configure "$(src libsdl2-mixer)" "$work/build-mixer" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_INSTALL=ON -DSDL2_DIR="$prefix/lib/cmake/SDL2"
configure "$(src bullet)" "$work/build-bullet" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_PYBULLET=OFF \
  -DBUILD_BULLET3=OFF -DUSE_GLUT=OFF -DINSTALL_LIBS=ON -DINSTALL_CMAKE_FILES=OFF
configure "$(src recastnavigation)" "$work/build-recast" -DRECASTNAVIGATION_DEMO=OFF \
  -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF
flags="-O2 -fexceptions"
configure /usr/src/googletest "$work/build-gtest" -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON \
  -Dgtest_disable_pthreads=ON

rm -rf "$work"
touch "$prefix/.complete"
# Builds of an older recipe or older sources are of no more use.
find "$cache_root" -mindepth 1 -maxdepth 1 -name 'deps-*' ! -name "deps-$key" -exec rm -rf {} +
echo "$prefix"
