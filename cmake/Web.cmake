# The browser build, configured with emcmake: the compiled libraries come from PLUMBROOK_WEB_DEPS
# (built from Debian's source packages by scripts/web/deps.sh), the header-only ones from the host's
# Debian packages. Defines the same targets as the native build's packages.
set(PLUMBROOK_WEB_DEPS "" CACHE PATH "Prefix of the libraries built for the browser")
if(NOT IS_DIRECTORY "${PLUMBROOK_WEB_DEPS}/lib")
  message(FATAL_ERROR "PLUMBROOK_WEB_DEPS must name the prefix scripts/web/deps.sh printed")
endif()

# libc++ 13 and clang 14: a compat header for <coroutine> and std::bit_cast; clang 14 crashes
# splitting coroutines at -O2, so -Os; coroutines need tail calls; the project throws.
# Only the coroutines' own transfers are tail calls: clang 14 turns an ordinary call in tail
# position into one too, even when it passes a struct by value, whose copy lives in the caller's
# stack frame that the tail call has already given back (a wall's size and position read as
# garbage by the function it forwards them to).
set(PLUMBROOK_WEB_COMPILE -fexceptions -mtail-call -fno-optimize-sibling-calls)
# clang 14 warns of the experimental coroutine names the compat header maps into std.
add_compile_options(${PLUMBROOK_WEB_COMPILE} -Wno-deprecated-experimental-coroutine
                    -isystem ${PROJECT_SOURCE_DIR}/cmake/web/include)
# A precompiled header that ccache hands back into another clone holds no file times to disagree.
add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
add_link_options(-fexceptions -mtail-call)
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG")
# The storage writes on the frame's thread: the page has no threads.
set(PLUMBROOK_STORAGE_WRITER_THREAD OFF CACHE BOOL "" FORCE)

# Header-only libraries from the host: linked one by one, so the host's C library stays out.
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
foreach(entry nlohmann:nlohmann/json.hpp glm:glm/glm.hpp stb:stb/stb_image.h tweeny:tweeny/tweeny.h)
  string(REPLACE ":" ";" entry ${entry})
  list(GET entry 0 dir)
  list(GET entry 1 probe)
  find_path(host_${dir} ${probe} PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  file(CREATE_LINK ${host_${dir}}/${dir} ${host_headers}/${dir} SYMBOLIC)
endforeach()

function(plumbrook_web_interface name)
  add_library(${name} INTERFACE IMPORTED)
  target_include_directories(${name} SYSTEM INTERFACE ${host_headers} ${ARGN})
endfunction()
plumbrook_web_interface(nlohmann_json::nlohmann_json)
plumbrook_web_interface(glm::glm)
plumbrook_web_interface(PkgConfig::Stb ${host_headers}/stb)
add_library(plumbrook_web_stb STATIC ${PROJECT_SOURCE_DIR}/cmake/web/StbImplementation.cpp)
target_include_directories(plumbrook_web_stb SYSTEM PRIVATE ${host_headers})
target_link_libraries(PkgConfig::Stb INTERFACE plumbrook_web_stb)
plumbrook_web_interface(PkgConfig::Epoxy)
set(TWEENY_INCLUDE_DIR ${host_headers})

set(deps ${PLUMBROOK_WEB_DEPS})
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 SYSTEM INTERFACE ${deps}/include ${deps}/include/SDL2)
target_link_libraries(PkgConfig::SDL2 INTERFACE ${deps}/lib/libSDL2.a)
add_library(PkgConfig::SDL2_mixer INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2_mixer INTERFACE ${deps}/lib/libSDL2_mixer.a PkgConfig::SDL2)
add_library(PkgConfig::Bullet INTERFACE IMPORTED)
target_include_directories(PkgConfig::Bullet SYSTEM INTERFACE ${deps}/include/bullet)
target_link_libraries(PkgConfig::Bullet INTERFACE
  ${deps}/lib/libBulletDynamics.a ${deps}/lib/libBulletCollision.a ${deps}/lib/libLinearMath.a)
foreach(part Recast Detour DetourCrowd)
  add_library(RecastNavigation::${part} INTERFACE IMPORTED)
  target_include_directories(RecastNavigation::${part} SYSTEM INTERFACE ${deps}/include/recastnavigation)
  target_link_libraries(RecastNavigation::${part} INTERFACE ${deps}/lib/lib${part}.a)
endforeach()
target_link_libraries(RecastNavigation::DetourCrowd INTERFACE RecastNavigation::Detour)
set(GTEST_ROOT ${deps})
list(APPEND CMAKE_FIND_ROOT_PATH ${deps})

# Test binaries run under node with the host's file system (content, fixtures, temporary folders).
set(PLUMBROOK_WEB_TEST_LINK -sUSE_WEBGL2=1 -sMAX_WEBGL_VERSION=2 -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
    -sTOTAL_STACK=1048576)
