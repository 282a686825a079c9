# Makes the SDK archive from two copies of the tree in different folders, one built inside
# its copy and one outside, and checks that the two archives are the same bytes and that no
# file in them holds a folder of either build.
#   SOURCE this tree; NAME the archive's name, SUFFIX its suffix; WORK a scratch folder;
#   TOOLCHAIN, GENERATOR, BUILD_TYPE those of this build
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../release/tree_copy.cmake)
set(root ${WORK}/two-folders)
file(REMOVE_RECURSE ${root})
set(sources ${root}/a/kestrune ${root}/second-checkout/src/kestrune-copy)
set(builds ${root}/a/kestrune/build/sdk ${root}/second-checkout/out)

set(archives "")
foreach(i 0 1)
  list(GET sources ${i} source)
  list(GET builds ${i} build)
  ks_copy_tree(${SOURCE} ${source})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${source} -B ${build} -G ${GENERATOR}
                          -DCMAKE_TOOLCHAIN_FILE=${source}/cmake/${TOOLCHAIN}
                          -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DKS_BUILD_TESTS=OFF
                          -DKS_BUILD_EXAMPLES=OFF
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "configuring ${source} failed:\n${out}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --target sdk --parallel 4
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0 OR NOT EXISTS ${build}/${NAME}${SUFFIX})
    message(FATAL_ERROR "the sdk target of ${build} failed:\n${out}")
  endif()
  list(APPEND archives ${build}/${NAME}${SUFFIX})
endforeach()

set(failed "")
list(GET archives 0 a)
list(GET archives 1 b)
file(SHA256 ${a} sum_a)
file(SHA256 ${b} sum_b)
message("${sum_a}  ${a}\n${sum_b}  ${b}")
# Unpacked, the files that differ, and any that holds a folder of the builds.
foreach(i 0 1)
  list(GET archives ${i} archive)
  file(MAKE_DIRECTORY ${root}/unpacked-${i})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${archive}
                  WORKING_DIRECTORY ${root}/unpacked-${i})
endforeach()
set(top ${root}/unpacked-0/${NAME})
file(GLOB_RECURSE files LIST_DIRECTORIES FALSE RELATIVE ${top} ${top}/*)
foreach(f IN LISTS files)
  file(SHA256 ${top}/${f} x)
  set(y missing)
  if(EXISTS ${root}/unpacked-1/${NAME}/${f})
    file(SHA256 ${root}/unpacked-1/${NAME}/${f} y)
  endif()
  if(NOT x STREQUAL y)
    string(APPEND failed "${f} differs between the two builds\n")
  endif()
  ks_check_no_build_paths(${top}/${f} failed ${root} ${SOURCE})
endforeach()
if(NOT sum_a STREQUAL sum_b)
  string(APPEND failed "the two archives differ\n")
endif()
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
file(REMOVE_RECURSE ${root})
