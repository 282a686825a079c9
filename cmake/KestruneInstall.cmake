# The package for plug-in authors: what cmake --install puts in place (component sdk), and
# the SDK archive made from it (target sdk). Top-level builds only.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ks_sdk COMPONENT sdk)
set(ks_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Kestrune)

# The public headers: every header directly in a product folder but the private ones, and
# the tables they include. Named from the include folder as in the tree ("plugin/plugin.h").
set(ks_private_headers json/node_ref_internal.h platform/alloc_faults.h)
set(ks_header_folders platform base json host api author status plugin)
set(ks_header_tables api/host_functions.def base/gbk_literal_table.inc json/document_slots.def)
foreach(d IN LISTS ks_header_folders)
  file(GLOB hs RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${d}/*.h)
  list(REMOVE_ITEM hs ${ks_private_headers})
  install(FILES ${hs} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${d} ${ks_sdk})
endforeach()
foreach(t IN LISTS ks_header_tables)
  get_filename_component(d ${t} DIRECTORY)
  install(FILES ${t} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${d} ${ks_sdk})
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/include/host/permissions_by_name.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/host ${ks_sdk})

# The libraries, the exports' object and the development host.
install(TARGETS ks_options ks_platform ks_base ks_json_engine ks_json ks_host ks_api ks_author ks_status
                ks_plugin ks_exports kestrune-host
        EXPORT KestruneTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} ${ks_sdk}
        OBJECTS DESTINATION ${CMAKE_INSTALL_LIBDIR}/kestrune ${ks_sdk}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} ${ks_sdk}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT KestruneTargets NAMESPACE Kestrune:: DESTINATION ${ks_cmake_dir} ${ks_sdk})
if(WIN32)
  # The development host without its debug information, as in the release package.
  install(CODE "
    set(ENV{SOURCE_DATE_EPOCH} 0)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-all
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kestrune-host.exe\"
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR \"cannot strip kestrune-host.exe\")
    endif()" ${ks_sdk})
endif()

# The package files, the functions and what they read, and the toolchain files.
get_filename_component(KS_PACKAGE_TOOLCHAIN "${CMAKE_TOOLCHAIN_FILE}" NAME)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KestruneConfig.cmake.in
  ${PROJECT_BINARY_DIR}/packaging/KestruneConfig.cmake INSTALL_DESTINATION ${ks_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/packaging/KestruneConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/packaging/KestruneConfig.cmake
              ${PROJECT_BINARY_DIR}/packaging/KestruneConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/KestrunePlugin.cmake
              ${PROJECT_SOURCE_DIR}/cmake/KestruneExports.cmake
              ${PROJECT_SOURCE_DIR}/cmake/version.rc.in
              ${PROJECT_SOURCE_DIR}/cmake/wine-run.in
        DESTINATION ${ks_cmake_dir} ${ks_sdk})
install(FILES ${PROJECT_SOURCE_DIR}/cmake/linux32.cmake ${PROJECT_SOURCE_DIR}/cmake/mingw-i686.cmake
        DESTINATION ${ks_cmake_dir}/toolchains ${ks_sdk})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/docs/sdk.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR} ${ks_sdk})

# The SDK archive: Kestrune-SDK-<version>-win32.zip or -linux32.tar.gz in the build folder,
# the installed tree in one folder with INSTALL.txt for authors and SHA256SUMS.
if(WIN32)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  set(KS_SDK_PLATFORM win32)
  set(ks_sdk_format zip)
  set(ks_sdk_suffix .zip)
else()
  set(KS_SDK_PLATFORM linux32)
  set(ks_sdk_format gnutar)
  set(ks_sdk_suffix .tar.gz)
endif()
set(KS_SDK_NAME Kestrune-SDK-${PROJECT_VERSION}-${KS_SDK_PLATFORM})
configure_file(${PROJECT_SOURCE_DIR}/packaging/SDK-INSTALL.txt.in
               ${PROJECT_BINARY_DIR}/packaging/SDK-INSTALL.txt @ONLY)
add_custom_target(sdk
  COMMAND ${CMAKE_COMMAND} -DBINARY=${PROJECT_BINARY_DIR} -DNAME=${KS_SDK_NAME}
          -DPYTHON=${Python3_EXECUTABLE} -DPACK_ZIP=${PROJECT_SOURCE_DIR}/tools/pack_zip.py
          -DFORMAT=${ks_sdk_format} -DSUFFIX=${ks_sdk_suffix}
          -DGUIDE=${PROJECT_BINARY_DIR}/packaging/SDK-INSTALL.txt
          -P ${PROJECT_SOURCE_DIR}/cmake/KestruneSdkArchive.cmake
  DEPENDS ks_options ks_platform ks_base ks_json_engine ks_json ks_host ks_api ks_author ks_status ks_plugin
          ks_exports kestrune-host
  COMMENT "Making ${KS_SDK_NAME}${ks_sdk_suffix}" VERBATIM)
