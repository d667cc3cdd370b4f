# Above the runtime the compiler finds no layer-private header, in any
# spelling: a source of the library, the shell and the pages is preprocessed
# with its own compile command (compile_commands.json) and an include of each
# private header in place of its code. The private headers a public one
# includes are in the public tree on purpose (CheckLayerHeaders.cmake).
#   cmake -DSOURCE_DIR=<tree> -DBINARY_DIR=<build> -DPUBLIC_DIR=<public tree> -P CheckPrivateUnreachable.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/LayerHeaders.cmake)

set(spellings "")
foreach(header IN LISTS KV_RUNTIME_PRIVATE_HEADERS)
  if(NOT EXISTS ${PUBLIC_DIR}/${header})
    list(APPEND spellings ${header} runtime/${header})
  endif()
endforeach()
foreach(header IN LISTS KV_CONTROLS_PRIVATE_HEADERS)
  get_filename_component(name ${header} NAME)
  list(APPEND spellings ${header} ${name})
endforeach()

# __has_include looks where #include would: one run of the preprocessor a target.
set(probe ${BINARY_DIR}/layer-probe.cpp)
set(text "#if !__has_include(\"gui/App.h\")\n#error cannot reach the public gui/App.h: the probe is wrong\n#endif\n")
foreach(spelling IN LISTS spellings)
  string(APPEND text "#if __has_include(\"${spelling}\")\n#error can reach the private ${spelling}\n#endif\n")
endforeach()
file(WRITE ${probe} "${text}")

file(READ ${BINARY_DIR}/compile_commands.json commands)
set(faults "")
# One source of each target: the library's folders share their flags.
foreach(source controls/KvStatic.cpp shell/KvDemo.cpp pages/Page.cpp)
  # The source's entry alone: reading the whole list per look-up is slow.
  string(FIND "${commands}" "\"file\": \"${SOURCE_DIR}/${source}\"" at)
  if(at EQUAL -1)
    string(APPEND faults "${source}: no compile command\n")
    continue()
  endif()
  string(SUBSTRING "${commands}" 0 ${at} before)
  string(FIND "${before}" "{" start REVERSE)
  string(SUBSTRING "${commands}" ${start} -1 entry)
  string(FIND "${entry}" "}" end)
  math(EXPR end "${end} + 1")
  string(SUBSTRING "${entry}" 0 ${end} entry)
  string(JSON command GET "${entry}" command)
  string(JSON directory GET "${entry}" directory)
  separate_arguments(args UNIX_COMMAND "${command}")
  list(TRANSFORM args REPLACE "^${SOURCE_DIR}/${source}$" "${probe}")
  list(FIND args "-o" at)
  math(EXPR at "${at} + 1")
  list(REMOVE_AT args ${at})
  list(INSERT args ${at} /dev/null)
  list(APPEND args -E)
  execute_process(COMMAND ${args} WORKING_DIRECTORY ${directory} RESULT_VARIABLE result
                  OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    string(REGEX MATCHALL "reach [^\n]*" found "${errors}")
    list(REMOVE_DUPLICATES found)
    list(JOIN found "\n  " found)
    string(APPEND faults "${source}:\n  ${found}\n")
  endif()
endforeach()
file(REMOVE ${probe})

if(faults)
  message(FATAL_ERROR "${faults}")
endif()
