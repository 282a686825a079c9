# The twelve exports every plug-in library has, and the linker's export list made from them.
#
# One row per export: its name, the bytes of its stdcall arguments, and for a name that is
# not an identifier the C++ function behind it and the name's GBK bytes in hex. The exports
# are listed in host/exports.h (a plug-in's build reads this file without the sources, so
# the rows are written here too; the test plugin_export_list keeps the two the same). The
# ordinals follow the byte order of the names, 1 to 12.
set(KESTRUNE_EXPORTS
  "_AppStart 0"
  "_AppEnd 0"
  "_AppUnload 0"
  "_ControlPanel 0"
  "_OnPrivate 4"
  "_OnGroup 4"
  "_OnGuildPush 4"
  "_OnEvent 4"
  "_OnPluginMessage 4"
  "_GetTicket 12"
  "_GetPhoneVefCode 12"
  "初始化 8 KestruneInitialize B3F5CABCBBAF"
)

# kestrune_export_bytes(hex out): the bytes a hex text stands for.
function(kestrune_export_bytes hex out)
  set(bytes "")
  string(LENGTH "${hex}" n)
  set(i 0)
  while(i LESS n)
    string(SUBSTRING "${hex}" ${i} 2 pair)
    math(EXPR code "0x${pair}")
    string(ASCII ${code} c)
    string(APPEND bytes "${c}")
    math(EXPR i "${i} + 2")
  endwhile()
  set(${out} "${bytes}" PARENT_SCOPE)
endfunction()

# kestrune_export_fields(row name bytes symbol hex): the fields of a row of KESTRUNE_EXPORTS;
# for a name that is an identifier, symbol is the name and hex is empty.
function(kestrune_export_fields row name bytes symbol hex)
  string(REPLACE " " ";" fields "${row}")
  list(LENGTH fields count)
  list(GET fields 0 n)
  list(GET fields 1 b)
  set(s ${n})
  set(h "")
  if(count GREATER 2)
    list(GET fields 2 s)
    list(GET fields 3 h)
  endif()
  set(${name} ${n} PARENT_SCOPE)
  set(${bytes} ${b} PARENT_SCOPE)
  set(${symbol} ${s} PARENT_SCOPE)
  set(${hex} "${h}" PARENT_SCOPE)
endfunction()

# kestrune_write_def(file library): writes the export list of the library named library
# (with its suffix) to file, when its text changed. Names are written as the bytes the
# host looks up: 初始化 as its GBK bytes.
function(kestrune_write_def file library)
  set(rows "")
  foreach(row IN LISTS KESTRUNE_EXPORTS)
    kestrune_export_fields("${row}" name bytes symbol hex)
    if(NOT hex STREQUAL "")
      kestrune_export_bytes(${hex} name)
      set(written "\"${name}\"")
    else()
      set(written ${name})
    endif()
    # The sort key is the export's name as the host sees it; the row follows a tab.
    string(ASCII 9 tab)
    list(APPEND rows "${name}${tab}${written} = ${symbol}@${bytes}")
  endforeach()
  # Bytes compare unsigned: the GBK name comes after every ASCII one.
  list(SORT rows)
  set(text "LIBRARY ${library}\nEXPORTS\n")
  set(ordinal 1)
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "^[^\t]*\t" "" entry "${row}")
    string(APPEND text "  ${entry} @${ordinal}\n")
    math(EXPR ordinal "${ordinal} + 1")
  endforeach()
  file(WRITE ${file}.new "${text}")
  file(COPY_FILE ${file}.new ${file} ONLY_IF_DIFFERENT)
  file(REMOVE ${file}.new)
endfunction()
