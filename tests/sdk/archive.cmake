# Makes the SDK archive of this build twice (target sdk) and checks it: the same bytes both
# times; one folder named like the archive with the installed tree, INSTALL.txt and a
# SHA256SUMS that lists every other file with its checksum; exactly the public headers under
# include/kestrune/; every relative link of every page resolves inside the archive; an
# INSTALL.txt that names the prerequisites; a stripped development host; imported targets
# without include folders on the program or twice on one target, and no library by a bare
# name where CMake has a target for it.
#   BINARY this build; NAME the archive's name, SUFFIX its suffix; WORK a scratch folder;
#   SOURCE this tree; PLATFORM linux32 or win32; OBJDUMP the toolchain's objdump
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../release/sha256sums.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/stripped.cmake)
include(${SOURCE}/cmake/KestruneContents.cmake)
set(archive ${BINARY}/${NAME}${SUFFIX})
set(sums "")
foreach(run 1 2)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --target sdk
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0 OR NOT EXISTS ${archive})
    message(FATAL_ERROR "the sdk target made no ${NAME}${SUFFIX}:\n${out}")
  endif()
  file(SHA256 ${archive} h)
  list(APPEND sums ${h})
  # The second archive is made from files installed again, a second later.
  execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
endforeach()
message("${NAME}${SUFFIX}: ${sums}")
set(failed "")
list(GET sums 0 first)
list(GET sums 1 second)
if(NOT first STREQUAL second)
  string(APPEND failed "two archives of the same build differ\n")
endif()

set(unpacked ${WORK}/archive-unpacked)
file(REMOVE_RECURSE ${unpacked})
file(MAKE_DIRECTORY ${unpacked})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${archive} WORKING_DIRECTORY ${unpacked}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${archive}")
endif()
file(GLOB top RELATIVE ${unpacked} ${unpacked}/*)
if(NOT top STREQUAL NAME)
  string(APPEND failed "the archive holds ${top}, not one folder ${NAME}\n")
endif()
set(dir ${unpacked}/${NAME})
foreach(f INSTALL.txt SHA256SUMS lib/cmake/Kestrune/KestruneConfig.cmake
          lib/cmake/Kestrune/KestruneConfigVersion.cmake lib/cmake/Kestrune/KestrunePlugin.cmake
          share/doc/Kestrune/docs/sdk.md share/doc/Kestrune/docs/writing-a-command.md
          share/doc/Kestrune/docs/host-api.md
          share/doc/Kestrune/examples/template/CMakeLists.txt)
  if(NOT EXISTS ${dir}/${f})
    string(APPEND failed "the archive lacks ${f}\n")
  endif()
endforeach()

# The headers: the list, under Kestrune's own folder, and nothing else in include/.
file(GLOB_RECURSE headers LIST_DIRECTORIES FALSE RELATIVE ${dir}/include ${dir}/include/*)
set(listed ${KESTRUNE_PUBLIC_HEADERS})
list(TRANSFORM listed PREPEND kestrune/)
list(SORT headers)
list(SORT listed)
if(NOT headers STREQUAL listed)
  string(APPEND failed "include/ holds ${headers}\nthe public headers are ${listed}\n")
endif()

# Every relative link of every page, [text](target), names a file or folder of the archive.
file(GLOB_RECURSE pages ${dir}/*.md)
foreach(page IN LISTS pages)
  file(READ ${page} text)
  get_filename_component(from ${page} DIRECTORY)
  # (Brackets out first: a list item with one would not be split from the next.)
  string(REPLACE "[" "<" text "${text}")
  string(REPLACE "]" ">" text "${text}")
  string(REGEX MATCHALL ">\\([^)# ]+" links "${text}")
  foreach(link IN LISTS links)
    string(SUBSTRING "${link}" 2 -1 target)
    if(target MATCHES "^[a-z]+:")
      continue()
    endif()
    get_filename_component(path ${from}/${target} ABSOLUTE)
    string(FIND "${path}/" "${dir}/" inside)
    if(NOT EXISTS ${path} OR NOT inside EQUAL 0)
      file(RELATIVE_PATH p ${dir} ${page})
      string(APPEND failed "${p}: the link ${target} is not in the archive\n")
    endif()
  endforeach()
endforeach()

# INSTALL.txt names what an author installs first.
set(needs "CMake 3.25" g++-multilib libicu-dev:i386)
if(PLATFORM STREQUAL "win32")
  set(needs "CMake 3.25" g++-mingw-w64-i686-posix wine32:i386)
endif()
file(READ ${dir}/INSTALL.txt guide)
foreach(n IN LISTS needs)
  string(FIND "${guide}" "${n}" at)
  if(at LESS 0)
    string(APPEND failed "INSTALL.txt does not name ${n}\n")
  endif()
endforeach()

# The imported targets.
file(READ ${dir}/lib/cmake/Kestrune/KestruneTargets.cmake targets)
string(REGEX MATCH "set_target_properties\\(Kestrune::devhost PROPERTIES[^)]*\\)" devhost
       "${targets}")
if(devhost MATCHES "INCLUDE_DIRECTORIES")
  string(APPEND failed "Kestrune::devhost has include folders: ${devhost}\n")
endif()
string(REGEX MATCHALL "INTERFACE_INCLUDE_DIRECTORIES \"[^\"]*\"" includes "${targets}")
if(NOT includes STREQUAL "INTERFACE_INCLUDE_DIRECTORIES \"\${_IMPORT_PREFIX}/include/kestrune\"")
  string(APPEND failed "the include folders of the targets: ${includes}\n")
endif()
string(REGEX MATCHALL "INTERFACE_LINK_LIBRARIES \"[^\"]*\"" links "${targets}")
if(links MATCHES "[\";](pthread|icuuc|icui18n)[\";]")
  string(APPEND failed "a library linked by its bare name: ${links}\n")
endif()

file(GLOB host ${dir}/bin/kestrune-host*)
ks_check_stripped(${OBJDUMP} "${host}" failed)

file(GLOB_RECURSE files LIST_DIRECTORIES FALSE RELATIVE ${dir} ${dir}/*)
list(REMOVE_ITEM files SHA256SUMS)
list(SORT files)
ks_check_sha256sums(${dir} failed listed)
if(NOT listed STREQUAL files)
  string(APPEND failed "SHA256SUMS lists ${listed}\nthe archive holds ${files}\n")
endif()
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
