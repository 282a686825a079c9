# Makes the SDK archive of a build (the sdk target): installs the sdk component into a
# folder named like the archive, adds the authors' guide and SHA256SUMS, and packs it with
# fixed times and a fixed file order, so the same build gives the same bytes.
#   BINARY the build folder; NAME the archive's name without its suffix; FORMAT zip or
#   gnutar (packed with gzip); SUFFIX .zip or .tar.gz; GUIDE the guide, INSTALL.txt;
#   PYTHON, PACK_ZIP the interpreter and tools/pack_zip.py (zip)
cmake_minimum_required(VERSION 3.20)
set(stage ${BINARY}/sdk-stage)
set(top ${stage}/${NAME})
file(REMOVE_RECURSE ${stage})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BINARY} --prefix ${top} --component sdk
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "installing the SDK failed: ${status}")
endif()
file(COPY_FILE ${GUIDE} ${top}/INSTALL.txt)

include(${CMAKE_CURRENT_LIST_DIR}/KestruneSums.cmake)
ks_write_sha256sums(${top})
file(GLOB_RECURSE files LIST_DIRECTORIES FALSE RELATIVE ${top} ${top}/*)
list(SORT files)
list(TRANSFORM files PREPEND ${NAME}/)

set(list ${stage}/files.txt)
string(REPLACE ";" "\n" text "${files}")
file(WRITE ${list} "${text}\n")
set(archive ${BINARY}/${NAME}${SUFFIX})
file(REMOVE ${archive})
if(FORMAT STREQUAL "zip")
  # Entries with one time and no extra fields (no access or change times of the files).
  execute_process(COMMAND ${PYTHON} ${PACK_ZIP} ${archive} ${list}
                  WORKING_DIRECTORY ${stage} RESULT_VARIABLE status)
else()
  # The tar file is compressed on its own, by gzip without a name or time in its header.
  string(REGEX REPLACE "\\.gz$" "" packed ${archive})
  file(REMOVE ${packed})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${packed} --format=gnutar
                          "--mtime=2026-01-01 00:00:00Z" --files-from=${list}
                  WORKING_DIRECTORY ${stage} RESULT_VARIABLE status)
  if(status EQUAL 0)
    find_program(KS_GZIP gzip REQUIRED)
    execute_process(COMMAND ${KS_GZIP} -n -9 -f ${packed} RESULT_VARIABLE status)
  endif()
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "packing ${archive} failed: ${status}")
endif()
message(STATUS "SDK archive: ${archive}")
