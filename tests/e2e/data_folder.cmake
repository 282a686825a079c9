# The development host's answers about the plug-in itself: 取插件数据目录 and 取插件文件名, as
# the faulty plug-in answers them back to a plug-in message. Runs the host four times:
#  - twice without --data: each run has a folder of its own, new, named after the plug-in,
#    printed, with a trailing separator, and (Linux, where the test can look) removed after
#    the run when the plug-in left it empty; the file name is the library's;
#  - twice with --data: the folder named (its parents made), the same in both runs, and what
#    it holds stays.
#   PROGRAM, EMULATOR  the host and what runs it (Wine on the win32 build)
#   PLUGIN             the faulty plug-in as the host is given it; NAME its file name
#   KEPT               a folder for --data (a Unix path); DRIVE "Z:" on the win32 build
set(separator "/")
if(DRIVE)
  set(separator "\\")
endif()

# run(out_folder out_name out_stdout args...): one run's two answers and its output.
function(run folder name stdout)
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${PLUGIN} ${ARGN} --plugin-message data-folder
                          --plugin-message file-name
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("--- ${ARGN}: exit status ${status}\n${out}${err}---")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "exit status ${status}")
  endif()
  string(REGEX MATCHALL "_OnPluginMessage: \"[^\"\r\n]*\"" replies "${out}")
  list(LENGTH replies n)
  if(NOT n EQUAL 2)
    message(FATAL_ERROR "two replies expected, got: ${replies}")
  endif()
  list(GET replies 0 f)
  list(GET replies 1 m)
  string(REGEX REPLACE "^_OnPluginMessage: \"(.*)\"$" "\\1" f "${f}")
  string(REGEX REPLACE "^_OnPluginMessage: \"(.*)\"$" "\\1" m "${m}")
  set(${folder} "${f}" PARENT_SCOPE)
  set(${name} "${m}" PARENT_SCOPE)
  set(${stdout} "${out}" PARENT_SCOPE)
endfunction()

# A folder of each run's own.
set(seen "")
foreach(i 1 2)
  run(folder name out)
  if(NOT name STREQUAL NAME)
    message(FATAL_ERROR "取插件文件名 answered \"${name}\", not the library's ${NAME}")
  endif()
  string(REGEX REPLACE "\\.[^.]*$" "" stem "${NAME}")
  string(REPLACE "\\" "\\\\" sep_re "${separator}")
  if(NOT folder MATCHES "${sep_re}kestrune-host-${stem}-[0-9]+(-[0-9]+)?${sep_re}$")
    message(FATAL_ERROR "the data folder \"${folder}\" is not one of the run's own, named after "
                        "the plug-in, with a trailing ${separator}")
  endif()
  string(FIND "${out}" "host: data folder: ${folder} (new for this run" printed)
  if(printed LESS 0)
    message(FATAL_ERROR "the data folder is not printed")
  endif()
  list(FIND seen "${folder}" earlier)
  if(earlier GREATER_EQUAL 0)
    message(FATAL_ERROR "two runs had the same data folder ${folder}")
  endif()
  list(APPEND seen "${folder}")
  if(NOT DRIVE AND EXISTS "${folder}")
    message(FATAL_ERROR "the empty data folder ${folder} stays after the run")
  endif()
endforeach()

# A folder kept between runs.
file(REMOVE_RECURSE ${KEPT})
set(wanted "${DRIVE}${KEPT}/sub/")
if(DRIVE)
  string(REPLACE "/" "\\" wanted "${wanted}")
endif()
foreach(i 1 2)
  run(folder name out --data ${DRIVE}${KEPT}/sub)
  if(NOT folder STREQUAL wanted)
    message(FATAL_ERROR "--data: the data folder is \"${folder}\", not ${wanted}")
  endif()
  if(NOT IS_DIRECTORY ${KEPT}/sub)
    message(FATAL_ERROR "--data: the folder ${KEPT}/sub was not made")
  endif()
  if(i EQUAL 1)
    file(WRITE ${KEPT}/sub/store "kept")
  elseif(NOT EXISTS ${KEPT}/sub/store)
    message(FATAL_ERROR "--data: what the folder held is gone")
  endif()
endforeach()
