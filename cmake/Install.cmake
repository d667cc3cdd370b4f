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
# "buttons/KvToolHelp.h"): the list the build's public header tree is made of
# (PublicHeaders.cmake).
foreach(header IN LISTS KV_PUBLIC_HEADERS)
  string(REGEX REPLACE "^(runtime|include)/" "" relative ${header})
  get_filename_component(folder ${relative} DIRECTORY)
  install(FILES ${header} DESTINATION ${KV_INSTALL_INCLUDEDIR}/${folder})
endforeach()

configure_package_config_file(cmake/KvLibConfig.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/KvLibConfig.cmake
                              INSTALL_DESTINATION ${KV_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/KvLibConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/KvLibConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/KvLibConfigVersion.cmake
        DESTINATION ${KV_INSTALL_CMAKEDIR})
