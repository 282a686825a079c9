# Builds Kestrune.dll a second time from a copy of the source tree in another folder, with
# another build folder, and compares the bytes with the library of this build. Then checks
# that neither library holds a path of the folders it was built in.
#   SOURCE, BINARY   this build's source and build folders; LIBRARY its Kestrune.dll
#   WORK             a scratch folder for the second build
#   TOOLCHAIN, SETTINGS   the toolchain file and the cache settings (-D...) of this build
cmake_minimum_required(VERSION 3.20)
set(source ${WORK}/elsewhere/kestrune-source)
set(build ${WORK}/elsewhere/out)
file(REMOVE_RECURSE ${WORK}/elsewhere)
file(MAKE_DIRECTORY ${source})

# The tree without its build folders and version-control data.
file(GLOB entries RELATIVE ${SOURCE} ${SOURCE}/* ${SOURCE}/.clang-format)
foreach(e IN LISTS entries)
  if(NOT e MATCHES "^(build|out|node_modules|\\.git)$")
    file(COPY ${SOURCE}/${e} DESTINATION ${source})
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -S ${source} -B ${build} -G Ninja
                        -DCMAKE_TOOLCHAIN_FILE=${source}/${TOOLCHAIN} ${SETTINGS}
                        -DKS_BUILD_TESTS=OFF
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring the second build failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --target Kestrune
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the second build failed: ${status}\n${out}")
endif()

set(failed "")
set(second ${build}/plugin/Kestrune.dll)
foreach(suffix "" .debug)
  file(SHA256 ${LIBRARY}${suffix} a)
  file(SHA256 ${second}${suffix} b)
  message("Kestrune.dll${suffix}: ${a} (${LIBRARY}${suffix})\n${b} (${second}${suffix})")
  if(NOT a STREQUAL b)
    string(APPEND failed "Kestrune.dll${suffix} differs between the two builds\n")
  endif()
endforeach()

# No folder of either build appears in either library, nor in either debug file.
foreach(lib ${LIBRARY} ${LIBRARY}.debug ${second} ${second}.debug)
  file(STRINGS ${lib} paths REGEX "/")
  foreach(folder ${SOURCE} ${BINARY} ${source} ${build} ${WORK})
    string(FIND "${paths}" "${folder}" at)
    if(at GREATER_EQUAL 0)
      string(APPEND failed "${lib} holds the build path ${folder}\n")
    endif()
  endforeach()
endforeach()
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
file(REMOVE_RECURSE ${WORK}/elsewhere)
