# `cmake --install` puts the library, the runtime under it and their headers
# into a prefix, with a package so that another program writes
#   find_package(KvLib)  and  target_link_libraries(app PRIVATE KvLib::KvLib)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KV_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/KvLib)
set(KV_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/KvLib)

set_target_properties(kvlib PROPERTIES EXPORT_NAME KvLib)
add_library(KvLib::KvLib ALIAS kvlib)
target_include_directories(kvrt_core INTERFACE $<INSTALL_INTERFACE:${KV_INSTALL_INCLUDEDIR}>)
install(TARGETS kvrt_core kvrt kvlib EXPORT KvLibTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT KvLibTargets NAMESPACE KvLib:: DESTINATION ${KV_INSTALL_CMAKEDIR})

# Headers keep their folders, as the sources include them ("gui/App.h",
# "buttons/KvToolHelp.h"). The layer-private ones stay inside, but for those
# a public header is built on (XbpPrinter derives from GraDevice).
include(cmake/LayerHeaders.cmake)
install(FILES include/Kv.h include/KvResourceIds.h include/KvLang.ch DESTINATION ${KV_INSTALL_INCLUDEDIR})
file(GLOB kv_public_headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
     controls/*.h buttons/*.h dialogs/*.h files/*.h)
list(REMOVE_ITEM kv_public_headers ${KV_CONTROLS_PRIVATE_HEADERS})
file(GLOB kv_runtime_headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/runtime runtime/*/*.h)
list(REMOVE_ITEM kv_runtime_headers ${KV_RUNTIME_PRIVATE_HEADERS})
set(kv_unread ${kv_runtime_headers})
while(kv_unread)
  list(POP_FRONT kv_unread header)
  file(STRINGS runtime/${header} includes REGEX "^#include \"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
    if(included IN_LIST KV_RUNTIME_PRIVATE_HEADERS AND NOT included IN_LIST kv_runtime_headers)
      list(APPEND kv_runtime_headers ${included})
      list(APPEND kv_unread ${included})
    endif()
  endforeach()
endwhile()
list(TRANSFORM kv_runtime_headers PREPEND runtime/)
foreach(header ${kv_public_headers} ${kv_runtime_headers})
  string(REGEX REPLACE "^runtime/" "" relative ${header})
  get_filename_component(folder ${relative} DIRECTORY)
  install(FILES ${header} DESTINATION ${KV_INSTALL_INCLUDEDIR}/${folder})
endforeach()

configure_package_config_file(cmake/KvLibConfig.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/KvLibConfig.cmake
                              INSTALL_DESTINATION ${KV_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/KvLibConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/KvLibConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/KvLibConfigVersion.cmake
        DESTINATION ${KV_INSTALL_CMAKEDIR})
