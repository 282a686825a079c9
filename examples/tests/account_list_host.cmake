# Runs the example plug-in on the development host with two logged-in accounts and checks
# both commands: the account list for the account that posts 账号列表 itself, the status
# reply to "Kestrune", and no reply to 账号列表 from another sender.
#   HOST the development host; EMULATOR (optional) runs it; PLUGIN the example library
cmake_minimum_required(VERSION 3.20)
set(command ${HOST} ${PLUGIN}
    --account "10001=0天1时2分3秒 收0条 发0条" --account "10002=1天0时0分0秒 收5条 发6条"
    --group 10001 10001 20001 账号列表 --group 10002 10002 20002 Kestrune
    --group 10003 10001 20001 账号列表)
if(EMULATOR)
  set(command ${EMULATOR} ${command})
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("exit status ${status}\n--- stdout\n${out}--- stderr\n${err}---")
string(REPLACE "\r" "" out "${out}")  # the Windows console's line ends

set(failed "")
if(NOT status EQUAL 0)
  string(APPEND failed "exit status ${status}\n")
endif()
set(list_reply "host: group message as 10001 to group 20001 \\(flag 0\\):\n已登录账号：2\n"
               "10001：0天1时2分3秒 收0条 发0条\n10002：1天0时0分0秒 收5条 发6条\n_OnGroup: 0\n")
set(status_reply "host: group message as 10002 to group 20002 \\(flag 0\\):\n账号：10002\n")
string(CONCAT list_reply ${list_reply})
foreach(re "manifest: appname=KestruneAccounts\n" "${list_reply}" "${status_reply}"
           "_OnGroup: 0\n_OnGroup: 0\n$")
  if(NOT out MATCHES "${re}")
    string(APPEND failed "stdout does not match: ${re}\n")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
