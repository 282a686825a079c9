# Builds the release package a second time from a copy of the source tree in another
# folder, with the release preset (no tests, benchmarks or examples, and no googletest to
# be found), and compares the bytes of its library and of the library in its package with
# the library of this build. Then checks that neither library holds a path of the folders
# it was built in.
#   SOURCE, BINARY   this build's source and build folders; LIBRARY its Kestrune.dll
#   WORK             a scratch folder for the second build
#   SETTINGS         the cache settings (-D...) of this build; VERSION the project version
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/tree_copy.cmake)
set(source ${WORK}/elsewhere/kestrune-source)
set(build ${source}/build/release)
file(REMOVE_RECURSE ${WORK}/elsewhere)

# The tree without its build folders and version-control data.
ks_copy_tree(${SOURCE} ${source})

# GoogleTest is made impossible to find: the package build must not look for it.
execute_process(COMMAND ${CMAKE_COMMAND} --preset release ${SETTINGS}
                        -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
                        -DKS_GTEST_SOURCE_DIR=${WORK}/elsewhere/no-googletest
                WORKING_DIRECTORY ${source} RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring the release build failed: ${status}\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build --preset release --parallel 4
                WORKING_DIRECTORY ${source} RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the release build failed: ${status}\n${out}")
endif()

set(failed "")
# Nothing but the package was built: no test programs, no benchmarks, no examples.
file(GLOB_RECURSE programs RELATIVE ${build} ${build}/*.exe ${build}/*.dll)
list(FILTER programs EXCLUDE REGEX "^(_CPack_Packages|wineprefix|CMakeFiles)/")
list(SORT programs)
if(NOT programs STREQUAL "devhost/kestrune-host.exe;plugin/Kestrune.dll")
  string(APPEND failed "the release build made more than the package's programs: ${programs}\n")
endif()
# The library in the package is this build's library, byte for byte.
set(name Kestrune-${VERSION}-win32)
file(REMOVE_RECURSE ${WORK}/elsewhere/unpacked)
file(MAKE_DIRECTORY ${WORK}/elsewhere/unpacked)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${build}/${name}.zip
                WORKING_DIRECTORY ${WORK}/elsewhere/unpacked RESULT_VARIABLE status)
file(SHA256 ${LIBRARY} a)
set(packaged ${WORK}/elsewhere/unpacked/${name}/Kestrune.dll)
if(NOT status EQUAL 0 OR NOT EXISTS ${packaged})
  string(APPEND failed "the release build's package ${name}.zip has no Kestrune.dll\n")
else()
  file(SHA256 ${packaged} b)
  message("packaged Kestrune.dll: ${b}")
  if(NOT a STREQUAL b)
    string(APPEND failed "the packaged Kestrune.dll differs from this build's\n")
  endif()
endif()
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
  ks_check_no_build_paths(${lib} failed ${SOURCE} ${BINARY} ${source} ${build} ${WORK})
endforeach()
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
file(REMOVE_RECURSE ${WORK}/elsewhere)
