# Configures a small author's project (author/) on the package installed in WORK/sdk, or on
# the sources, in ways that must fail, and checks that each stops with a message naming the cause, written out
# (no list separators in it).
#   AUTHOR the project; SOURCE this tree; PLATFORM linux32 or win32; WORK, TOOLCHAIN,
#   GENERATOR as example.cmake
cmake_minimum_required(VERSION 3.25)
set(package ${WORK}/sdk/lib/cmake/Kestrune)
set(toolchain -DCMAKE_TOOLCHAIN_FILE=${package}/toolchains/${TOOLCHAIN})
if(PLATFORM STREQUAL "win32")
  set(other_toolchain -DCMAKE_TOOLCHAIN_FILE=${SOURCE}/cmake/linux32.cmake)
  set(built "Windows 32-bit")
  set(other "Linux")
  set(plain "Linux")
else()
  set(other_toolchain -DCMAKE_TOOLCHAIN_FILE=${SOURCE}/cmake/mingw-i686.cmake)
  set(built "Linux 32-bit")
  set(other "Windows")
  set(plain "Linux 64-bit")
endif()
set(fix "configure it with -DCMAKE_TOOLCHAIN_FILE=${package}/toolchains/${TOOLCHAIN}")

# One case a row: its name, its arguments and the message it must give.
set(cases components no_toolchain other_system sources_no_toolchain)
set(components_args ${toolchain} -DKS_FIND_ARGS=COMPONENTS,plugin,devhost)
set(components_message "the Kestrune package has no components \\(asked for: plugin, devhost\\)")
set(no_toolchain_args "")
set(no_toolchain_message "built for ${built}, the project for ${plain}: ${fix}")
set(other_system_args ${other_toolchain})
set(other_system_message "built for ${built}, the project for ${other}: ${fix}")
set(sources_no_toolchain_args -DKS_SOURCE=${SOURCE})
set(sources_no_toolchain_message "Kestrune builds 32-bit code only, this configuration is \
64-bit: configure in a fresh build folder with -DCMAKE_TOOLCHAIN_FILE=${SOURCE}/cmake/linux32.cmake")
if(PLATFORM STREQUAL "linux32")
  # 32-bit ICU out of sight: its headers are where a search no longer looks.
  list(APPEND cases no_icu)
  set(no_icu_args ${toolchain} -DCMAKE_IGNORE_PATH=/usr/include)
  set(no_icu_message "Failed to find all ICU components \\(missing: ICU_INCLUDE_DIR\\)")
endif()

set(failed "")
foreach(case IN LISTS cases)
  set(build ${WORK}/author-${case})
  file(REMOVE_RECURSE ${build})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${AUTHOR} -B ${build} -G ${GENERATOR}
                          -DKestrune_DIR=${package} ${${case}_args}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \n]+" " " flat "${out}")
  string(REGEX REPLACE "[ \n]+" " " message "${${case}_message}")
  if(status EQUAL 0)
    string(APPEND failed "${case}: configured\n")
  elseif(NOT flat MATCHES "${message}")
    string(APPEND failed "${case}: no message ${${case}_message}\n${out}\n")
  elseif(out MATCHES ";")
    string(APPEND failed "${case}: a list separator in the message\n${out}\n")
  else()
    message("${case}: ${out}")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
