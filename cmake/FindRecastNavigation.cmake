# Debian's librecast-dev ships headers and libraries but neither CMake nor pkg-config files.
# Defines RecastNavigation::Recast, RecastNavigation::Detour and RecastNavigation::DetourCrowd.
find_path(RecastNavigation_INCLUDE_DIR recastnavigation/DetourCrowd.h)
find_library(RecastNavigation_Recast_LIBRARY Recast)
find_library(RecastNavigation_Detour_LIBRARY Detour)
find_library(RecastNavigation_DetourCrowd_LIBRARY DetourCrowd)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(RecastNavigation
  REQUIRED_VARS RecastNavigation_INCLUDE_DIR RecastNavigation_Recast_LIBRARY
                RecastNavigation_Detour_LIBRARY RecastNavigation_DetourCrowd_LIBRARY)

if(RecastNavigation_FOUND)
  foreach(part Recast Detour DetourCrowd)
    if(NOT TARGET RecastNavigation::${part})
      add_library(RecastNavigation::${part} UNKNOWN IMPORTED)
      set_target_properties(RecastNavigation::${part} PROPERTIES
        IMPORTED_LOCATION "${RecastNavigation_${part}_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${RecastNavigation_INCLUDE_DIR}/recastnavigation")
    endif()
  endforeach()
  set_property(TARGET RecastNavigation::DetourCrowd APPEND PROPERTY INTERFACE_LINK_LIBRARIES RecastNavigation::Detour)
endif()
