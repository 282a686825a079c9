# The sign-in example's scenario in a data folder of its own, made empty first, which the
# development host answers for 取插件数据目录.
#   HOST, EMULATOR (may be empty), PLUGIN, SCRIPT as the host takes them; FOLDER the folder
#   here, ANSWER the same folder as the plug-in names it (Z:\... under Wine)
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
execute_process(COMMAND ${EMULATOR} ${HOST} --answer "取插件数据目录=${ANSWER}" --script ${SCRIPT}
                        ${PLUGIN}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the sign-in scenario ended with ${status}:\n${out}")
endif()
if(NOT EXISTS ${FOLDER}/store.db)
  message(FATAL_ERROR "the plug-in's store is not in its data folder ${FOLDER}:\n${out}")
endif()
message("${out}")
