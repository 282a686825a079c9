# Strips a library or program of a build: cmake -DFILE=<file> -DSTRIP=<strip>
# [-DOBJCOPY=<objcopy>] [-DSKIP=1] -P KestruneStrip.cmake. With OBJCOPY its debug information
# is kept apart first, in <file>.debug beside it, which the stripped file names in its debug
# link (a debugger finds it there); without, it is dropped. SKIP true: the file stays as it is
# (a configuration that keeps its debug information).
cmake_minimum_required(VERSION 3.20)
if(SKIP)
  return()
endif()
if(NOT FILE OR NOT STRIP)
  message(FATAL_ERROR "KestruneStrip.cmake: FILE and STRIP are required")
endif()
# The binary tools stamp a PE header with the time they ran unless SOURCE_DATE_EPOCH names
# one; 0 is what the linker wrote (no time stamp).
set(ENV{SOURCE_DATE_EPOCH} 0)
get_filename_component(dir "${FILE}" DIRECTORY)
get_filename_component(name "${FILE}" NAME)
# One step in the file's folder; a failure ends the script.
function(ks_strip_step)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${dir}" RESULT_VARIABLE status
                  ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot strip ${FILE}: ${err}")
  endif()
endfunction()
if(OBJCOPY)
  ks_strip_step(${OBJCOPY} --only-keep-debug ${name} ${name}.debug)
endif()
ks_strip_step(${STRIP} --strip-all ${name})
if(OBJCOPY)
  ks_strip_step(${OBJCOPY} --add-gnu-debuglink=${name}.debug ${name})
endif()
