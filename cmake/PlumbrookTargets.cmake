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
# false -Wstringop-overflow ("literal" + std::to_string(i)) in our files, so the optimised build
# parses the headers as before.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13
   AND CMAKE_BUILD_TYPE STREQUAL "Release")
  set(precompile_default OFF)
else()
  set(precompile_default ON)
endif()
option(PLUMBROOK_PRECOMPILE "Precompile the common library headers" ${precompile_default})

# Precompiles headers for target, or (REUSE_FROM other) takes other's: the two targets must share
# their compile options (include paths and definitions may differ).
function(plumbrook_precompile target)
  cmake_parse_arguments(ARG "" "REUSE_FROM" "HEADERS" ${ARGN})
  if(NOT PLUMBROOK_PRECOMPILE)
    return()
  endif()
  if(ARG_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${ARG_REUSE_FROM})
  else()
    target_precompile_headers(${target} PRIVATE ${ARG_HEADERS})
  endif()
endfunction()
