# Runs one program and compares its exit code and standard output with what a test expects.
#   -DPROGRAM=<path> [-DEMULATOR=<path>] -DARGS=<a;b> -DEXIT_CODE=<n> -DEXPECT_FILE=<file>
#   [-DSTDERR_HEX=<hex;hex...>]   byte strings standard error must contain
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
if(DEFINED STDERR_HEX)
  # Compared as hex, byte for byte, whatever the encoding.
  string(HEX "${err}" errHex)
  foreach(wantHex ${STDERR_HEX})
    string(TOLOWER "${wantHex}" wantHex)
    string(FIND "${errHex}" "${wantHex}" at)
    if(at EQUAL -1)
      message(SEND_ERROR "standard error lacks the bytes ${wantHex}:\n${err}")
      set(failed TRUE)
    endif()
  endforeach()
endif()
if(failed)
  message(FATAL_ERROR "${PROGRAM} ${ARGS}: failed (stderr: ${err})")
endif()
