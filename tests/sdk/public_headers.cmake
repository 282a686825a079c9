# Compiles each public header of the package installed in WORK/sdk alone (headers/).
#   HEADERS the project that does it; WORK, TOOLCHAIN, GENERATOR, BUILD_TYPE as template.cmake
cmake_minimum_required(VERSION 3.25)
set(build ${WORK}/headers)
file(REMOVE_RECURSE ${build})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${HEADERS} -B ${build} -G ${GENERATOR}
                        -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
                        -DCMAKE_TOOLCHAIN_FILE=${WORK}/sdk/lib/cmake/Kestrune/toolchains/${TOOLCHAIN}
                        -DKestrune_DIR=${WORK}/sdk/lib/cmake/Kestrune
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --parallel 4 -- -k 0
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "a public header does not compile alone:\n${out}")
endif()
