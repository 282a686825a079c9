# Plug-in libraries on Kestrune and their scenario tests: kestrune_add_plugin and
# kestrune_add_scenario_test. The same file serves the source tree (add_subdirectory,
# FetchContent) and the installed package (find_package(Kestrune)); the targets it uses are
# Kestrune::exports, Kestrune::plugin and Kestrune::devhost either way.
include_guard(GLOBAL)
set_property(GLOBAL PROPERTY KESTRUNE_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# kestrune_first_line(text out): text up to its first CR or LF.
function(kestrune_first_line text out)
  string(REGEX REPLACE "[\r\n].*$" "" t "${text}")
  set(${out} "${t}" PARENT_SCOPE)
endfunction()

# kestrune_rc_string(text out): text as the inside of a resource-script string.
function(kestrune_rc_string text out)
  string(REPLACE "\\" "\\\\" t "${text}")
  string(REPLACE "\"" "\"\"" t "${t}")
  set(${out} "${t}" PARENT_SCOPE)
endfunction()

# kestrune_version_resource(target FILENAME name FILETYPE 1|2 VERSION x.y.z [PRODUCT text]
#                           [COMPANY text] [DESCRIPTION text] [COPYRIGHT text])
# Compiles a version resource into target (Windows): file type 2 a DLL, 1 a program; the
# description's first line is its FileDescription. The resource compiler runs on its own,
# without the compiler options of the C++ sources.
function(kestrune_version_resource target)
  cmake_parse_arguments(R "" "FILENAME;FILETYPE;VERSION;PRODUCT;COMPANY;DESCRIPTION;COPYRIGHT"
                        "" ${ARGN})
  get_property(dir GLOBAL PROPERTY KESTRUNE_CMAKE_DIR)
  string(REGEX MATCHALL "[0-9]+" numbers "${R_VERSION}")
  list(APPEND numbers 0 0 0 0)
  list(SUBLIST numbers 0 4 numbers)
  string(JOIN "," KS_VERSION_NUMBERS ${numbers})
  set(KS_VERSION_FILETYPE ${R_FILETYPE})
  kestrune_first_line("${R_DESCRIPTION}" R_DESCRIPTION)
  get_filename_component(internal "${R_FILENAME}" NAME_WE)
  set(field_TEXT "${R_VERSION}")
  set(field_COMPANY "${R_COMPANY}")
  set(field_DESCRIPTION "${R_DESCRIPTION}")
  set(field_COPYRIGHT "${R_COPYRIGHT}")
  set(field_PRODUCT "${R_PRODUCT}")
  set(field_FILENAME "${R_FILENAME}")
  set(field_INTERNAL "${internal}")
  foreach(f TEXT COMPANY DESCRIPTION COPYRIGHT PRODUCT FILENAME INTERNAL)
    kestrune_rc_string("${field_${f}}" KS_VERSION_${f})
  endforeach()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.version.rc)
  set(obj ${CMAKE_CURRENT_BINARY_DIR}/${target}.version.rc.obj)
  configure_file(${dir}/version.rc.in ${rc} @ONLY)
  add_custom_command(OUTPUT ${obj}
    COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${rc} -o ${obj}
    DEPENDS ${rc} VERBATIM)
  set_source_files_properties(${obj} PROPERTIES EXTERNAL_OBJECT ON GENERATED ON)
  target_sources(${target} PRIVATE ${obj})
endfunction()

# kestrune_add_plugin(NAME name SOURCES source... [VERSION x.y.z] [AUTHOR text]
#                     [DESCRIPTION text] [COPYRIGHT text])
# The plug-in library name.dll (Windows) or name.so (Linux), without a lib prefix: the
# sources (one of them defines ks::thisPlugin), the twelve exports with their names and
# ordinals, hidden visibility otherwise, and on Windows a version resource with VERSION
# (default: the project's), AUTHOR, the first line of DESCRIPTION and COPYRIGHT, which are
# best the identity's texts. Link more of Kestrune's libraries to it as needed.
# Built in any configuration but Debug and RelWithDebInfo (Release, MinSizeRel, none), the
# library is stripped after each link and its debug information (its own sources are compiled
# with -g for it) kept beside it in name.dll.debug / name.so.debug, which the library names
# in its debug link.
function(kestrune_add_plugin)
  cmake_parse_arguments(P "" "NAME;VERSION;AUTHOR;DESCRIPTION;COPYRIGHT" "SOURCES" ${ARGN})
  if(NOT P_NAME OR NOT P_SOURCES)
    message(FATAL_ERROR "kestrune_add_plugin: NAME and SOURCES are required")
  endif()
  if(NOT P_VERSION)
    set(P_VERSION "${PROJECT_VERSION}")
  endif()
  add_library(${P_NAME} SHARED ${P_SOURCES})
  set_target_properties(${P_NAME} PROPERTIES PREFIX "" OUTPUT_NAME ${P_NAME}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${P_NAME} PRIVATE Kestrune::exports Kestrune::plugin Kestrune::author)
  if(WIN32)
    get_property(dir GLOBAL PROPERTY KESTRUNE_CMAKE_DIR)
    include(${dir}/KestruneExports.cmake)
    set(def ${CMAKE_CURRENT_BINARY_DIR}/${P_NAME}.def)
    kestrune_write_def(${def} ${P_NAME}.dll)
    target_sources(${P_NAME} PRIVATE ${def})
    target_link_options(${P_NAME} PRIVATE -Wl,--kill-at)
    kestrune_version_resource(${P_NAME} FILENAME ${P_NAME}.dll FILETYPE 2 VERSION ${P_VERSION}
      PRODUCT ${P_NAME} COMPANY "${P_AUTHOR}" DESCRIPTION "${P_DESCRIPTION}"
      COPYRIGHT "${P_COPYRIGHT}")
  else()
    # Only the twelve exports leave the library; what the static libraries define stays
    # inside.
    target_link_options(${P_NAME} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL)
  endif()
  # The plug-in's own sources carry debug information in the stripped configurations too
  # (it changes no code), so the file kept beside the library maps a crash's offset to their
  # source line.
  target_compile_options(${P_NAME} PRIVATE $<$<NOT:$<CONFIG:Debug,RelWithDebInfo>>:-g>)
  get_property(dir GLOBAL PROPERTY KESTRUNE_CMAKE_DIR)
  add_custom_command(TARGET ${P_NAME} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DSKIP=$<CONFIG:Debug,RelWithDebInfo> -DFILE=$<TARGET_FILE:${P_NAME}>
            -DSTRIP=${CMAKE_STRIP} -DOBJCOPY=${CMAKE_OBJCOPY} -P ${dir}/KestruneStrip.cmake
    VERBATIM)
endfunction()

# kestrune_wine_run(out): the program that runs a Windows program under Wine (Windows builds),
# made once per build as wine-run in the top build folder: in the Wine prefix this user's
# builds share (made on first use, under a lock), or the one the environment variable
# KS_WINEPREFIX names.
function(kestrune_wine_run out)
  get_property(run GLOBAL PROPERTY KESTRUNE_WINE_RUN)
  if(NOT run)
    get_property(dir GLOBAL PROPERTY KESTRUNE_CMAKE_DIR)
    set(run ${CMAKE_BINARY_DIR}/wine-run)
    configure_file(${dir}/wine-run.in ${run} COPYONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set_property(GLOBAL PROPERTY KESTRUNE_WINE_RUN ${run})
  endif()
  set(${out} ${run} PARENT_SCOPE)
endfunction()

# kestrune_add_scenario_test(NAME test PLUGIN target SCRIPT file [LABELS label...])
# A ctest test that runs the development host on the scenario script against the plug-in
# library target: it passes when every expectation is met. On Windows the host runs under
# Wine (kestrune_wine_run) and its paths go through drive Z:. Labels: host, plus wine on
# Windows, plus LABELS. The build target test_watch prints the command that runs the same scenario again after every rebuild
# (kestrune-host --watch).
function(kestrune_add_scenario_test)
  cmake_parse_arguments(S "" "NAME;PLUGIN;SCRIPT" "LABELS" ${ARGN})
  if(NOT S_NAME OR NOT S_PLUGIN OR NOT S_SCRIPT)
    message(FATAL_ERROR "kestrune_add_scenario_test: NAME, PLUGIN and SCRIPT are required")
  endif()
  get_filename_component(script "${S_SCRIPT}" ABSOLUTE)
  set(plugin $<TARGET_FILE:${S_PLUGIN}>)
  set(labels host ${S_LABELS})
  set(run "")
  if(WIN32)
    kestrune_wine_run(run)
    set(script Z:${script})
    set(plugin Z:${plugin})
    list(APPEND labels wine)
  endif()
  add_test(NAME ${S_NAME}
           COMMAND ${run} $<TARGET_FILE:Kestrune::devhost> --script ${script} ${plugin})
  set_tests_properties(${S_NAME} PROPERTIES LABELS "${labels}" TIMEOUT 300)
  add_custom_target(${S_NAME}_watch
    COMMAND ${CMAKE_COMMAND} -E echo ${run} $<TARGET_FILE:Kestrune::devhost> --watch --script
            ${script} ${plugin}
    VERBATIM)
endfunction()
