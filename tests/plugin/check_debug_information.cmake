# Where a plug-in built by kestrune_add_plugin keeps its debug information, by the build's
# configuration: Debug and RelWithDebInfo keep it in the library, without a debug link; the
# release configurations strip the library and keep it in FILE.debug, named by a debug link.
#   OBJDUMP the toolchain's objdump; FILE the plug-in library; CONFIG the build type
include(${CMAKE_CURRENT_LIST_DIR}/../sdk/stripped.cmake)
set(failed "")
if(CONFIG MATCHES "^(Debug|RelWithDebInfo)$")
  execute_process(COMMAND ${OBJDUMP} -h ${FILE} OUTPUT_VARIABLE sections RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT sections MATCHES " \\.debug_info ")
    set(failed "${FILE} (${CONFIG}) lost its debug information\n")
  endif()
  if(sections MATCHES " \\.gnu_debuglink ")
    string(APPEND failed "${FILE} (${CONFIG}) was stripped: it has a debug link\n")
  endif()
else()
  ks_check_stripped(${OBJDUMP} ${FILE} failed DEBUG_LINK)
endif()
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
message(STATUS "${FILE} (${CONFIG}): debug information where the configuration keeps it")
