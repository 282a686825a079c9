# Builds an example plug-in (EXAMPLE, a folder of examples/: template by default, whose
# plug-in is PLUGIN, PingPong by default) as its author would, outside the tree, and runs its
# scenario test.
#   MODE       installed: against the package installed in WORK/sdk (sdk_install);
#              fetchcontent: Kestrune's sources from SOURCE through FetchContent
#   SOURCE     this tree; WORK a scratch folder; TOOLCHAIN the toolchain file's name;
#   GENERATOR  that of this build; OBJDUMP the toolchain's objdump
# The author's build is a release build with flags of the author's own (CMAKE_CXX_FLAGS): the
# toolchain's options stay, and the plug-in comes stripped, its debug information beside it.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/stripped.cmake)
if(NOT EXAMPLE)
  set(EXAMPLE template)
  set(PLUGIN PingPong)
endif()
set(project ${WORK}/${EXAMPLE}-${MODE}/${PLUGIN})
set(build ${WORK}/${EXAMPLE}-${MODE}/build)
file(REMOVE_RECURSE ${WORK}/${EXAMPLE}-${MODE})
# The author's repository: the example's files and nothing else of the tree.
file(COPY ${SOURCE}/examples/${EXAMPLE}/ DESTINATION ${project})

# No network either way: the package is found, or the sources are the ones given.
set(args -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-DPINGPONG_AUTHOR_FLAG
         -DFETCHCONTENT_FULLY_DISCONNECTED=ON)
if(MODE STREQUAL "installed")
  list(APPEND args -DCMAKE_TOOLCHAIN_FILE=${WORK}/sdk/lib/cmake/Kestrune/toolchains/${TOOLCHAIN}
                   -DKestrune_DIR=${WORK}/sdk/lib/cmake/Kestrune
                   -DFETCHCONTENT_TRY_FIND_PACKAGE_MODE=ALWAYS)
else()
  list(APPEND args -DCMAKE_TOOLCHAIN_FILE=${SOURCE}/cmake/${TOOLCHAIN}
                   -DFETCHCONTENT_SOURCE_DIR_KESTRUNE=${SOURCE}
                   -DFETCHCONTENT_TRY_FIND_PACKAGE_MODE=NEVER)
endif()

string(TIMESTAMP start "%s")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${project} -B ${build} -G ${GENERATOR} ${args}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring ${EXAMPLE} failed:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --parallel 4
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "building ${EXAMPLE} failed:\n${out}")
endif()
string(TIMESTAMP end "%s")
math(EXPR seconds "${end} - ${start}")
message("${EXAMPLE} (${MODE}): configured and built in ${seconds} s")

set(failed "")
if(MODE STREQUAL "installed")
  if(NOT EXISTS ${build}/CMakeCache.txt)
    string(APPEND failed "no build\n")
  else()
    file(STRINGS ${build}/CMakeCache.txt dir REGEX "^Kestrune_DIR:")
    if(NOT dir MATCHES "${WORK}/sdk/")
      string(APPEND failed "${EXAMPLE} did not use the installed package: ${dir}\n")
    endif()
  endif()
else()
  # Kestrune inside another project adds nothing of its own to it: no tests, no googletest,
  # no package configuration.
  if(EXISTS ${build}/_deps/kestrune-build/googletest OR EXISTS ${build}/CPackConfig.cmake)
    string(APPEND failed "Kestrune brought googletest or CPack into the author's build\n")
  endif()
endif()

# The release plug-in: no debug sections, a debug link to the file beside it.
file(GLOB plugin ${build}/${PLUGIN}.so ${build}/${PLUGIN}.dll)
ks_check_stripped(${OBJDUMP} "${plugin}" failed DEBUG_LINK)
# The debug file maps addresses to the example's own lines too: its sources are in the line
# tables.
file(GLOB own RELATIVE ${project} ${project}/*.cpp)
if(plugin AND EXISTS ${plugin}.debug)
  execute_process(COMMAND ${OBJDUMP} --dwarf=rawline ${plugin}.debug OUTPUT_VARIABLE lines
                  ERROR_QUIET)
  foreach(source IN LISTS own)
    if(NOT lines MATCHES "${source}")
      string(APPEND failed "${plugin}.debug has no line table of ${source}\n")
    endif()
  endforeach()
endif()

# The author's tests are the example's one scenario test, and it passes.
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${build} --output-on-failure
                        --no-tests=error
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT status EQUAL 0)
  string(APPEND failed "the tests of ${EXAMPLE} failed\n")
endif()
if(NOT out MATCHES "100% tests passed, 0 tests failed out of 1\n")
  string(APPEND failed "the build of ${EXAMPLE} has other tests than its scenario test\n")
endif()
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
