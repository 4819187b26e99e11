# corvane_platform_sources(<list-var>)
# Platform implementations live beside their interface: files whose name ends in "_win"
# build only on Windows, files ending in "_nix" only elsewhere.
function(corvane_platform_sources var)
  if(WIN32)
    list(FILTER ${var} EXCLUDE REGEX "_nix\\.(cpp|h)$")
  else()
    list(FILTER ${var} EXCLUDE REGEX "_win\\.(cpp|h)$")
  endif()
  set(${var} ${${var}} PARENT_SCOPE)
endfunction()

# corvane_library(<target> DEPENDS <libs...>)
# Builds every .cpp under the calling directory into a static library. Headers are
# included as "layer/sub/file.h" from the src/ root.
function(corvane_library target)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  corvane_platform_sources(sources)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
endfunction()
