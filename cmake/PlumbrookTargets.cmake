# Every subsystem folder is compiled into its layer's library; new files are picked up on the next build.
function(plumbrook_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;INCLUDE" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${ARG_INCLUDE})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE plumbrook_warnings)
endfunction()

# Most translation units parse nlohmann/json, glm and the same standard headers through the engine's
# public headers; parsing them once per target instead of once per file saves a good part of the
# build. Only library headers go in: a precompiled project header would rebuild everything on each edit.
set(PLUMBROOK_PRECOMPILED_HEADERS
    <algorithm> <array> <cmath> <cstdint> <filesystem> <functional> <limits> <map> <memory>
    <optional> <string> <string_view> <unordered_map> <utility> <vector>
    <glm/glm.hpp> <glm/gtc/quaternion.hpp> <nlohmann/json.hpp>)

# GCC 12 loses the system-header mark of precompiled libstdc++ code at -O3 and then reports its
# false -Wstringop-overflow and -Warray-bounds ("literal" + std::to_string(i)) in our files and
# tests, even with only <string> precompiled, so the optimised build parses the headers as before.
# The tests are most of the build and only a few of their files meet these warnings: they
# precompile in every build, and those files (PLUMBROOK_PRECOMPILE_FALSE_WARNINGS set) opt out.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13
   AND CMAKE_BUILD_TYPE STREQUAL "Release")
  set(PLUMBROOK_PRECOMPILE_FALSE_WARNINGS ON)
  set(precompile_default OFF)
else()
  set(PLUMBROOK_PRECOMPILE_FALSE_WARNINGS OFF)
  set(precompile_default ON)
endif()
option(PLUMBROOK_PRECOMPILE "Precompile the common library headers" ${precompile_default})
option(PLUMBROOK_PRECOMPILE_TESTS "Precompile the library and GoogleTest headers for the tests" ON)

# Precompiles headers for target, or (REUSE_FROM other) takes other's: the two targets must share
# their compile options (include paths and definitions may differ). TESTS: a test target, which
# follows PLUMBROOK_PRECOMPILE_TESTS.
function(plumbrook_precompile target)
  cmake_parse_arguments(ARG "TESTS" "REUSE_FROM" "HEADERS" ${ARGN})
  if((ARG_TESTS AND NOT PLUMBROOK_PRECOMPILE_TESTS) OR (NOT ARG_TESTS AND NOT PLUMBROOK_PRECOMPILE))
    return()
  endif()
  if(ARG_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${ARG_REUSE_FROM})
  else()
    target_precompile_headers(${target} PRIVATE ${ARG_HEADERS})
  endif()
endfunction()
