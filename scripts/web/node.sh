#!/usr/bin/env bash
# Runs an emscripten program under node (the tests' emulator): node 18 and later have a fetch that
# the 3.1.6 loader would use for its .wasm instead of reading the file.
exec node --no-experimental-fetch "$@"
