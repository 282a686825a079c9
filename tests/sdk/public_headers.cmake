# An author's project on one route to Kestrune (headers/): every public header compiles
# alone, and every other header of the tree fails to include, not found.
#   ROUTE installed (the package in WORK/sdk) or fetchcontent (the sources SOURCE);
#   HEADERS the project; SOURCE this tree; WORK, TOOLCHAIN, GENERATOR, BUILD_TYPE as
#   example.cmake
cmake_minimum_required(VERSION 3.25)
set(build ${WORK}/headers-${ROUTE})
file(REMOVE_RECURSE ${build})
set(args -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DKS_ROUTE=${ROUTE} -DKS_SOURCE=${SOURCE})
if(ROUTE STREQUAL "installed")
  list(APPEND args -DCMAKE_TOOLCHAIN_FILE=${WORK}/sdk/lib/cmake/Kestrune/toolchains/${TOOLCHAIN}
                   -DKestrune_DIR=${WORK}/sdk/lib/cmake/Kestrune)
else()
  list(APPEND args -DCMAKE_TOOLCHAIN_FILE=${SOURCE}/cmake/${TOOLCHAIN})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${HEADERS} -B ${build} -G ${GENERATOR} ${args}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --parallel 4 -- -k 0
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "a public header does not compile alone (${ROUTE}):\n${out}")
endif()

# Each internal header's source stops at its #include, the header not found.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --target internal_headers
                        --parallel 4 -- -k 0
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(READ ${build}/internal_headers.txt internal)
set(failed "")
if(status EQUAL 0)
  string(APPEND failed "the internal headers compiled\n")
endif()
set(count 0)
foreach(h IN LISTS internal)
  string(REPLACE "." "\\." re "${h}")
  if(NOT out MATCHES "fatal error: ${re}: No such file or directory")
    string(APPEND failed "${h} did not fail as not found\n")
  endif()
  math(EXPR count "${count} + 1")
endforeach()
message("${count} internal headers not found (${ROUTE})")
if(failed)
  message(FATAL_ERROR "${failed}${out}")
endif()
