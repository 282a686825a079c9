# Makes the release package with cpack, unpacks it and checks it: its files, their
# checksums, the library's debug file beside the zip, a stripped library that imports only
# system DLLs and exports exactly the twelve entries, and the packaged development host
# running the packaged library (manifest and the status command's round trip) under Wine.
#   CPACK, CONFIG   cpack and the build's CPackConfig.cmake; VERSION the project version
#   WORK            a scratch folder; OBJDUMP the toolchain's objdump; EMULATOR runs programs
#   CHECK_EXPORTS   the export table check (tests/plugin/check_exports.cmake)
#   PERMISSIONS     how many permissions the manifest lists (tests/CMakeLists.txt)
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/sha256sums.cmake)
set(name Kestrune-${VERSION}-win32)
set(out ${WORK}/package)
set(unpacked ${WORK}/unpacked)
file(REMOVE_RECURSE ${out} ${unpacked})
file(MAKE_DIRECTORY ${unpacked})
set(failed "")

execute_process(COMMAND ${CPACK} -G ZIP --config ${CONFIG} -B ${out}
                RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0 OR NOT EXISTS ${out}/${name}.zip)
  message(FATAL_ERROR "cpack made no ${name}.zip: ${status}\n${log}")
endif()
if(NOT EXISTS ${out}/Kestrune.dll.debug)
  string(APPEND failed "no Kestrune.dll.debug beside the package\n")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${out}/${name}.zip
                WORKING_DIRECTORY ${unpacked} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${name}.zip")
endif()

# Exactly these files, in one folder named like the package.
set(dir ${unpacked}/${name})
file(GLOB_RECURSE found RELATIVE ${unpacked} ${unpacked}/*)
list(SORT found)
set(expected INSTALL.txt Kestrune.dll LICENSE.txt SHA256SUMS kestrune-host.exe)
list(TRANSFORM expected PREPEND ${name}/ OUTPUT_VARIABLE expected_paths)
list(SORT expected_paths)
if(NOT found STREQUAL expected_paths)
  string(APPEND failed "the package holds ${found}, expected ${expected_paths}\n")
endif()

# SHA256SUMS lists every other file once, in the form sha256sum -c reads.
ks_check_sha256sums(${dir} failed listed FLAT)
list(REMOVE_ITEM expected SHA256SUMS)
if(NOT listed STREQUAL expected)
  string(APPEND failed "SHA256SUMS lists ${listed}, expected ${expected}\n")
endif()

# The guide: UTF-8 with a byte order mark, CR LF lines, Chinese and English, this version.
# (Read as hex for the line ends, which a text read does not keep.)
file(READ ${dir}/INSTALL.txt guide HEX)
set(guide_ok TRUE)
string(ASCII 239 187 191 bom)
string(HEX "${bom}" bom_hex)
if(NOT guide MATCHES "^${bom_hex}")
  set(guide_ok FALSE)
endif()
foreach(part "Kestrune ${VERSION} " "\n四、卸载\r\n" "\n4. Uninstalling\r\n")
  string(HEX "${part}" h)
  string(FIND "${guide}" "${h}" at)
  if(at LESS 0)
    set(guide_ok FALSE)
  endif()
endforeach()
if(NOT guide_ok)
  string(APPEND failed "INSTALL.txt is not the bilingual guide for ${VERSION} with CR LF lines\n")
endif()

# The library: no debug sections, a debug link to Kestrune.dll.debug, which holds them.
set(dll ${dir}/Kestrune.dll)
foreach(program ${dir}/kestrune-host.exe ${dll})
  execute_process(COMMAND ${OBJDUMP} -h ${program} OUTPUT_VARIABLE sections)
  if(sections MATCHES " \\.debug_[a-z]+ ")
    string(APPEND failed "the packaged ${program} has debug sections\n")
  endif()
endforeach()
# The link's section holds the name and its NUL; read from the section itself, since the bytes
# before it in the file (the relocations') may be printable too.
execute_process(COMMAND ${OBJDUMP} -s -j .gnu_debuglink ${dll} OUTPUT_VARIABLE dump)
string(REGEX MATCHALL "\n [0-9a-f]+ [0-9a-f ]+  " rows "${dump}")
set(link "")
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^\n [0-9a-f]+ (.*)  $" "\\1" row "${row}")
  string(REPLACE " " "" row "${row}")
  string(APPEND link "${row}")
endforeach()
string(HEX "Kestrune.dll.debug" name)
string(FIND "${link}" "${name}00" at)
if(NOT at EQUAL 0)
  string(APPEND failed "the packaged library has no debug link to Kestrune.dll.debug\n")
endif()
# With the debug file beside it, the tools find the library's debug information through the
# link (its name and checksum), the sources named without the build's own folders.
if(EXISTS ${out}/Kestrune.dll.debug)
  set(linked ${WORK}/linked)
  file(REMOVE_RECURSE ${linked})
  file(COPY ${dll} ${out}/Kestrune.dll.debug DESTINATION ${linked})
  execute_process(COMMAND ${OBJDUMP} --dwarf=info --dwarf-depth=1 ${linked}/Kestrune.dll
                  OUTPUT_VARIABLE units ERROR_VARIABLE warnings)
  if(NOT units MATCHES "loaded from [^\n]*/Kestrune\\.dll\\.debug"
     OR NOT units MATCHES "DW_AT_name[^\n]*: /kestrune/plugin/exports\\.cpp\n")
    string(APPEND failed "the debug link does not lead to Kestrune.dll.debug:\n${warnings}\n")
  endif()
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${OBJDUMP} "-DARGS=-p;${dll}" -DFORMAT=pe
                        -P ${CHECK_EXPORTS}
                RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  string(APPEND failed "export check of the packaged library:\n${log}\n")
endif()

# The packaged host runs the packaged library: the manifest, then one status request.
execute_process(COMMAND ${EMULATOR} ${dir}/kestrune-host.exe Z:${dll}
                        --account "10001=3天4时5分6秒 收12条 发34条"
                        --group 10001 10001 20001 Kestrune
                RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE err)
message("--- packaged host\n${log}${err}---")
if(NOT status EQUAL 0)
  string(APPEND failed "the packaged host ended with ${status}\n")
endif()
foreach(re "manifest: appname=Kestrune[\r\n]" "manifest: appv=1\\.0[\r\n]"
           "manifest: sdkv=5\\.1\\.7[\r\n]" "manifest: groupmsaddres=-?[0-9]+ _OnGroup[\r\n]"
           "manifest: permissions=${PERMISSIONS} " "_AppStart: 0[
]"
           "host: group message as 10001 to group 20001 \\(flag 0\\):[\r\n]+账号：10001[\r\n]"
           "本账号运行时间：[\r\n]+3天4时5分6秒[\r\n]" "_OnGroup: 0[\r\n]")
  if(NOT log MATCHES "${re}")
    string(APPEND failed "the packaged host's output does not match: ${re}\n")
  endif()
endforeach()

if(failed)
  message(FATAL_ERROR "${failed}")
endif()
