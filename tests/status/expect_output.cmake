# Runs one program and compares its exit code and standard output with what a test expects.
#   -DPROGRAM=<path> [-DEMULATOR=<path>] -DARGS=<a;b> -DEXIT_CODE=<n> -DEXPECT_FILE=<file>
#   [-DSTDERR_CONTAINS=<text>]
# CR LF in the output counts as LF; the expected file is compared as a whole.
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGS}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REPLACE "\r\n" "\n" out "${out}")
set(failed FALSE)
if(NOT "${rc}" STREQUAL "${EXIT_CODE}")
  message(SEND_ERROR "exit code ${rc}, expected ${EXIT_CODE}")
  set(failed TRUE)
endif()
if(DEFINED EXPECT_FILE)
  file(READ ${EXPECT_FILE} want)
  if(NOT "${out}" STREQUAL "${want}")
    message(SEND_ERROR "standard output differs.\n--- got:\n${out}\n--- expected:\n${want}")
    set(failed TRUE)
  endif()
endif()
if(DEFINED STDERR_CONTAINS)
  string(FIND "${err}" "${STDERR_CONTAINS}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "standard error lacks '${STDERR_CONTAINS}':\n${err}")
    set(failed TRUE)
  endif()
endif()
if(failed)
  message(FATAL_ERROR "${PROGRAM} ${ARGS}: failed (stderr: ${err})")
endif()
