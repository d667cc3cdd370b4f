# Qt stays inside the runtime layer: only the layer-private headers
# (LayerHeaders.cmake) name a Qt type, and no folder above the runtime
# includes one of them. The compiler refuses a private header that is not in
# the public header tree (PublicHeaders.cmake); this guards the few a public
# header includes and the tree holds for that (gra/GraDevice.h).
#   cmake -DSOURCE_DIR=<tree> -P CheckLayerHeaders.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/LayerHeaders.cmake)

set(faults "")
file(GLOB headers RELATIVE ${SOURCE_DIR}/runtime ${SOURCE_DIR}/runtime/*/*.h)
foreach(header IN LISTS headers)
  if(header IN_LIST KV_RUNTIME_PRIVATE_HEADERS)
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/runtime/${header} qt_lines REGEX "(^|[^A-Za-z_])Q[A-Z][a-z]|#include <Q")
  if(qt_lines)
    list(GET qt_lines 0 first)
    string(APPEND faults "runtime/${header} names Qt: ${first}\n")
  endif()
endforeach()

string(REPLACE ";" "|" private_pattern "${KV_RUNTIME_PRIVATE_HEADERS}")
string(REPLACE "." "\\." private_pattern "${private_pattern}")
file(GLOB_RECURSE above LIST_DIRECTORIES false
     ${SOURCE_DIR}/controls/* ${SOURCE_DIR}/buttons/* ${SOURCE_DIR}/dialogs/* ${SOURCE_DIR}/files/*
     ${SOURCE_DIR}/shell/* ${SOURCE_DIR}/pages/* ${SOURCE_DIR}/include/*)
foreach(source IN LISTS above)
  if(NOT source MATCHES "\\.(h|cpp)$")
    continue()
  endif()
  file(STRINGS ${source} lines REGEX "#[ \t]*include[ \t]*[\"<](${private_pattern})[\">]")
  if(lines)
    list(GET lines 0 first)
    string(APPEND faults "${source} includes a private header: ${first}\n")
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "${faults}")
endif()
