# The headers a program sees: Kv.h, the library's and the runtime's headers
# but the layer-private ones of LayerHeaders.cmake, save those a public header
# includes (XbpPrinter derives from GraDevice). The build links them into
# header trees and the install copies the same list, so a program built here
# sees what an installed program sees and no more.
include(${CMAKE_CURRENT_LIST_DIR}/LayerHeaders.cmake)

# KV_PUBLIC_HEADERS: relative to the source root; in a header tree and in the
# install, runtime/ and include/ drop their folder ("gui/App.h", "Kv.h").
set(KV_PUBLIC_HEADERS include/Kv.h include/KvResourceIds.h include/KvLang.ch)
file(GLOB kv_library_headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
     ${CMAKE_SOURCE_DIR}/controls/*.h ${CMAKE_SOURCE_DIR}/buttons/*.h ${CMAKE_SOURCE_DIR}/dialogs/*.h
     ${CMAKE_SOURCE_DIR}/files/*.h)
list(REMOVE_ITEM kv_library_headers ${KV_CONTROLS_PRIVATE_HEADERS})
file(GLOB kv_runtime_headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/runtime
     ${CMAKE_SOURCE_DIR}/runtime/*/*.h)
list(REMOVE_ITEM kv_runtime_headers ${KV_RUNTIME_PRIVATE_HEADERS})
set(kv_unread ${kv_runtime_headers})
while(kv_unread)
  list(POP_FRONT kv_unread header)
  file(STRINGS ${CMAKE_SOURCE_DIR}/runtime/${header} includes REGEX "^#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
    if(included IN_LIST KV_RUNTIME_PRIVATE_HEADERS AND NOT included IN_LIST kv_runtime_headers)
      list(APPEND kv_runtime_headers ${included})
      list(APPEND kv_unread ${included})
    endif()
  endforeach()
endwhile()
list(TRANSFORM kv_runtime_headers PREPEND runtime/)
list(APPEND KV_PUBLIC_HEADERS ${kv_library_headers} ${kv_runtime_headers})

# Links <headers> (relative to the source root) into the folder <tree>, made
# anew so that a header gone or made private leaves no link behind. A target
# whose include path names the tree, and not the source root, reaches only
# these headers, in whatever spelling.
function(kv_header_tree tree)
  file(REMOVE_RECURSE ${tree})
  foreach(header IN LISTS ARGN)
    string(REGEX REPLACE "^(runtime|include)/" "" relative ${header})
    get_filename_component(folder ${tree}/${relative} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${header} ${tree}/${relative} SYMBOLIC)
  endforeach()
endfunction()

set(KV_PUBLIC_INCLUDE_DIR ${CMAKE_BINARY_DIR}/headers/public)
kv_header_tree(${KV_PUBLIC_INCLUDE_DIR} ${KV_PUBLIC_HEADERS})
