# The released library: one version, reproducible bytes, a version resource, a stripped
# DLL with its debug information in a separate file, and the zip package.
#
# Included after KestruneBuild.cmake and before the targets, so the flags below reach every
# object of the product; ks_release_package() comes after the targets.

set(KS_COPYRIGHT "Copyright (c) 2026 The Kestrune developers"
    CACHE STRING "Copyright line of the library's version resource")

# The same commit gives the same bytes wherever it is checked out and built, on both systems
# (the Windows library and the SDK archives): no build path in the debug information or in
# __FILE__ texts, no link time stamp. The binary folder is mapped after the source folder, so
# that a build folder inside the source tree gets its own name (the compiler tries the last
# mapping first). A debugger finds the sources with `set substitute-path /kestrune <tree>`.
# The sanitizer builds, and a build with KS_REAL_PATHS, keep their real paths for their reports.
option(KS_REAL_PATHS "Keep the real source and build folders in debug information" OFF)
if(NOT (KS_REAL_PATHS OR KS_SANITIZE OR KS_SANITIZE_UB OR KS_FUZZ))
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=/kestrune
                      -ffile-prefix-map=${CMAKE_BINARY_DIR}=/kestrune-build)
endif()
if(WIN32)
  # Debug information for the separate debug file; the code is the same with or without it.
  add_compile_options(-g)
  add_link_options(-Wl,--no-insert-timestamp)
endif()

# ks_install_stripped(file COMPONENT component [EXCLUDE_FROM_ALL]): after the files of the
# component are in place, strips the installed file (a path under the prefix) of its debug
# information.
function(ks_install_stripped file)
  install(CODE "
    execute_process(COMMAND \"${CMAKE_COMMAND}\"
      \"-DFILE=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${file}\" \"-DSTRIP=${CMAKE_STRIP}\"
      -P \"${PROJECT_SOURCE_DIR}/cmake/KestruneStrip.cmake\" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR \"cannot strip ${file}\")
    endif()" ${ARGN})
endfunction()

# ks_setting_text(setting out): the text a build setting stands for. The author and
# description settings are written as the inside of a C string literal, so \r, \n, \t, \"
# and \\ stand for their characters.
function(ks_setting_text setting out)
  set(t "${setting}")
  string(ASCII 1 mark)  # stands in for an escaped backslash
  string(REPLACE "\\\\" "${mark}" t "${t}")
  string(REPLACE "\\r" "\r" t "${t}")
  string(REPLACE "\\n" "\n" t "${t}")
  string(REPLACE "\\t" "\t" t "${t}")
  string(REPLACE "\\\"" "\"" t "${t}")
  string(REPLACE "${mark}" "\\" t "${t}")
  set(${out} "${t}" PARENT_SCOPE)
endfunction()

# The version resource's texts, from the project version and the build settings.
ks_setting_text("${KS_AUTHOR}" KS_VERSION_COMPANY)
ks_setting_text("${KS_DESCRIPTION}" ks_description)
kestrune_first_line("${ks_description}" KS_VERSION_DESCRIPTION)
set(KS_VERSION_COPYRIGHT "${KS_COPYRIGHT}")

# ks_release_package(): `--target package` makes Kestrune-<version>-win32.zip with the
# library, the development host, the install guide, the licence and SHA256SUMS; the debug
# file is copied beside the zip.
function(ks_release_package)
  if(NOT WIN32)
    return()
  endif()
  set(guide ${CMAKE_BINARY_DIR}/packaging/INSTALL.txt)
  set(licence ${CMAKE_BINARY_DIR}/packaging/LICENSE.txt)
  ks_windows_text(${PROJECT_SOURCE_DIR}/packaging/INSTALL.txt.in ${guide})
  ks_windows_text(${PROJECT_SOURCE_DIR}/LICENSE ${licence})

  # Its own component, left out of a plain cmake --install (which installs the package for
  # plug-in authors): cpack installs only this one.
  set(release COMPONENT release EXCLUDE_FROM_ALL)
  install(TARGETS Kestrune kestrune-host RUNTIME DESTINATION . ${release}
                                         LIBRARY DESTINATION . ${release})
  install(FILES ${guide} ${licence} DESTINATION . ${release})
  # Last of the install rules: the development host goes without its debug information
  # (the library is stripped when it is linked), then the checksums of what is in place.
  ks_install_stripped(kestrune-host.exe ${release})
  install(CODE "
    include(\"${PROJECT_SOURCE_DIR}/cmake/KestruneSums.cmake\")
    ks_write_sha256sums(\"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  " ${release})

  set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Kestrune;release;/" PARENT_SCOPE)
  set(CPACK_GENERATOR ZIP PARENT_SCOPE)
  set(CPACK_PACKAGE_NAME Kestrune PARENT_SCOPE)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION} PARENT_SCOPE)
  set(CPACK_PACKAGE_FILE_NAME Kestrune-${PROJECT_VERSION}-win32 PARENT_SCOPE)
  set(CPACK_PACKAGE_VENDOR "The Kestrune developers" PARENT_SCOPE)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON PARENT_SCOPE)
  set(CPACK_SOURCE_GENERATOR "" PARENT_SCOPE)
  set(CPACK_THREADS 1 PARENT_SCOPE)
  set(KS_DEBUG_FILE $<TARGET_FILE:Kestrune>.debug)
  set(copy_debug ${CMAKE_BINARY_DIR}/packaging/copy_debug_file.cmake)
  file(GENERATE OUTPUT ${copy_debug} CONTENT "
# Keeps the library's debug file beside the package, in the folder cpack writes it to.
set(d \"\${CPACK_PACKAGE_DIRECTORY}\")
if(NOT d)
  set(d \"${CMAKE_BINARY_DIR}\")
endif()
file(COPY \"${KS_DEBUG_FILE}\" DESTINATION \"\${d}\")
")
  set(CPACK_POST_BUILD_SCRIPTS ${copy_debug} PARENT_SCOPE)
endfunction()

# ks_windows_text(in out): a text file for Windows readers: @PROJECT_VERSION@ filled in,
# CR LF line ends, UTF-8 with a byte order mark so that Notepad on a Chinese system does not
# take it for GBK.
function(ks_windows_text in out)
  configure_file(${in} ${out}.lf @ONLY)
  file(READ ${out}.lf t)
  string(REPLACE "\r\n" "\n" t "${t}")
  string(REPLACE "\n" "\r\n" t "${t}")
  string(ASCII 239 187 191 bom)
  file(WRITE ${out}.tmp "${bom}${t}")
  file(COPY_FILE ${out}.tmp ${out} ONLY_IF_DIFFERENT)
endfunction()
