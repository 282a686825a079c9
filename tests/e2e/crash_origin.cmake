# Runs the development host on a plug-in that crashes (run_host.cmake, same arguments) and
# follows the crash report into the plug-in: the report must name the module, and the command
# it prints must map the offset to the crashing function and to the source line marked
# "// the crashing line" in SOURCE.
#   MODULE     the module's file name the report must name
#   FUNCTION   the function the printed command must give
#   SOURCE     the plug-in's source holding the marked line
include(${CMAKE_CURRENT_LIST_DIR}/run_host.cmake)
string(REGEX REPLACE "([.+])" "\\\\\\1" module_re "${MODULE}")
if(NOT err MATCHES "the faulting instruction is at ${module_re}\\+0x[0-9a-f]+ \\(")
  message(FATAL_ERROR "the report names no module ${MODULE} and offset")
endif()
if(NOT err MATCHES "its source line: ([^ ]+) -f -C -e ([^\r\n]+) (0x[0-9a-f]+)\r?\n")
  message(FATAL_ERROR "the report prints no addr2line command")
endif()
set(tool ${CMAKE_MATCH_1})
set(file ${CMAKE_MATCH_2})
set(address ${CMAKE_MATCH_3})
# A Windows path under Wine is the Unix one behind drive Z:.
string(REGEX REPLACE "^[Zz]:" "" file "${file}")
string(REPLACE "\\" "/" file "${file}")
find_program(addr2line ${tool})
if(NOT addr2line)
  message(FATAL_ERROR "the printed tool ${tool} is not on PATH")
endif()
execute_process(COMMAND ${addr2line} -f -C -e ${file} ${address} OUTPUT_VARIABLE mapped
                RESULT_VARIABLE status)
message("--- ${tool} -f -C -e ${file} ${address}\n${mapped}---")
file(READ ${SOURCE} source)
string(FIND "${source}" "// the crashing line" at)
string(SUBSTRING "${source}" 0 ${at} before)
string(REGEX MATCHALL "\n" ends "${before}")
list(LENGTH ends crashing_line)
math(EXPR crashing_line "${crashing_line} + 1")
get_filename_component(source_name ${SOURCE} NAME)
if(NOT status EQUAL 0 OR NOT mapped MATCHES "${FUNCTION}[^\n]*\n[^\n]*${source_name}:${crashing_line}[^0-9]")
  message(FATAL_ERROR "the printed command does not give ${FUNCTION} at ${source_name}:${crashing_line}")
endif()
