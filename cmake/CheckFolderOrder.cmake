# A folder includes only from itself and the folders below it, in the order of
# KV_FOLDER_ORDER (LayerHeaders.cmake): a cycle between folders cannot come back.
#   cmake -DSOURCE_DIR=<tree> -P CheckFolderOrder.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/LayerHeaders.cmake)

# The spelling of each folder in an include: runtime folders without runtime/.
set(names "")
foreach(folder IN LISTS KV_FOLDER_ORDER)
  string(REGEX REPLACE "^runtime/" "" name ${folder})
  list(APPEND names ${name})
endforeach()

set(faults "")
foreach(folder IN LISTS KV_FOLDER_ORDER)
  list(FIND KV_FOLDER_ORDER ${folder} rank)
  file(GLOB sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  # The demonstration's main() makes the program of the shell and the pages.
  list(REMOVE_ITEM sources ${SOURCE_DIR}/shell/main.cpp)
  foreach(source IN LISTS sources)
    # Quoted includes only: <sys/stat.h> is the system's.
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
      if(included MATCHES "(^|/)\\.\\./")
        string(APPEND faults "${source} reaches outside its include path: ${line}\n")
        continue()
      endif()
      string(REGEX REPLACE "/.*" "" first "${included}")
      list(FIND names "${first}" other)
      if(NOT included MATCHES "/" OR other EQUAL -1)
        continue()
      endif()
      if(other GREATER rank)
        list(GET KV_FOLDER_ORDER ${other} above)
        string(APPEND faults "${source} includes from ${above}, a folder above its own: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "${faults}")
endif()
