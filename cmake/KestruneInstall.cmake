# The package for plug-in authors: what cmake --install puts in place (component sdk), and
# the SDK archive made from it (target sdk). Top-level builds only.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ks_sdk COMPONENT sdk)
set(ks_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Kestrune)

# The public headers (cmake/KestruneContents.cmake) under include/kestrune/, named from there
# as in the tree ("plugin/plugin.h").
foreach(h IN LISTS KESTRUNE_PUBLIC_HEADERS)
  ks_public_header_file(${h} file)
  get_filename_component(d ${h} DIRECTORY)
  install(FILES ${file} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kestrune/${d} ${ks_sdk})
endforeach()

# The libraries, the exports' object and the development host. (The include folder comes
# with Kestrune::options, which every library links.)
install(TARGETS ${KESTRUNE_LIBRARIES} kestrune-host
        EXPORT KestruneTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} ${ks_sdk}
        OBJECTS DESTINATION ${CMAKE_INSTALL_LIBDIR}/kestrune ${ks_sdk}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} ${ks_sdk})
install(EXPORT KestruneTargets NAMESPACE Kestrune:: DESTINATION ${ks_cmake_dir} ${ks_sdk})
# The development host without its debug information, as in the release package.
ks_install_stripped(${CMAKE_INSTALL_BINDIR}/kestrune-host${CMAKE_EXECUTABLE_SUFFIX} ${ks_sdk})

# The package files, the functions and what they read, and the toolchain files.
get_filename_component(KS_PACKAGE_TOOLCHAIN "${CMAKE_TOOLCHAIN_FILE}" NAME)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KestruneConfig.cmake.in
  ${PROJECT_BINARY_DIR}/packaging/KestruneConfig.cmake INSTALL_DESTINATION ${ks_cmake_dir})
# (Any architecture: the package's configuration checks the project's and names the
# toolchain file when it differs.)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/packaging/KestruneConfigVersion.cmake
  COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${PROJECT_BINARY_DIR}/packaging/KestruneConfig.cmake
              ${PROJECT_BINARY_DIR}/packaging/KestruneConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/KestrunePlugin.cmake
              ${PROJECT_SOURCE_DIR}/cmake/KestruneExports.cmake
              ${PROJECT_SOURCE_DIR}/cmake/KestruneStrip.cmake
              ${PROJECT_SOURCE_DIR}/cmake/version.rc.in
              ${PROJECT_SOURCE_DIR}/cmake/wine-run.in
        DESTINATION ${ks_cmake_dir} ${ks_sdk})
install(FILES ${PROJECT_SOURCE_DIR}/cmake/linux32.cmake ${PROJECT_SOURCE_DIR}/cmake/mingw-i686.cmake
        DESTINATION ${ks_cmake_dir}/toolchains ${ks_sdk})
# The pages for authors and what they name: the reference, the guide to writing a command,
# the host functions, and the template and example plug-ins the guide walks through. They sit
# as in the tree (docs/, examples/), so the pages' links hold in both.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} ${ks_sdk})
install(FILES ${PROJECT_SOURCE_DIR}/docs/sdk.md ${PROJECT_SOURCE_DIR}/docs/writing-a-command.md
              ${PROJECT_SOURCE_DIR}/docs/host-api.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs ${ks_sdk})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/template ${PROJECT_SOURCE_DIR}/examples/account-list
                  ${PROJECT_SOURCE_DIR}/examples/reminder
                  ${PROJECT_SOURCE_DIR}/examples/sign-in
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples ${ks_sdk})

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
# What INSTALL.txt asks an author to install first (Debian and Ubuntu package names).
set(KS_CMAKE_MINIMUM 3.25)
set(KS_PLUGIN_SUFFIX ${CMAKE_SHARED_LIBRARY_SUFFIX})
if(WIN32)
  set(KS_SDK_PREREQUISITES "the mingw-w64 compiler for 32-bit Windows with
  the posix thread model, and Wine to run the scenario tests; on Debian or Ubuntu:

    sudo dpkg --add-architecture i386 && sudo apt-get update
    sudo apt-get install cmake ninja-build g++-mingw-w64-i686-posix wine wine32:i386")
else()
  set(KS_SDK_PREREQUISITES "g++ with its 32-bit libraries and the 32-bit
  ICU libraries; on Debian or Ubuntu:

    sudo dpkg --add-architecture i386 && sudo apt-get update
    sudo apt-get install cmake ninja-build g++-multilib libicu-dev:i386")
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/SDK-INSTALL.txt.in
               ${PROJECT_BINARY_DIR}/packaging/SDK-INSTALL.txt @ONLY)
add_custom_target(sdk
  COMMAND ${CMAKE_COMMAND} -DBINARY=${PROJECT_BINARY_DIR} -DNAME=${KS_SDK_NAME}
          -DPYTHON=${Python3_EXECUTABLE} -DPACK_ZIP=${PROJECT_SOURCE_DIR}/tools/pack_zip.py
          -DFORMAT=${ks_sdk_format} -DSUFFIX=${ks_sdk_suffix}
          -DGUIDE=${PROJECT_BINARY_DIR}/packaging/SDK-INSTALL.txt
          -P ${PROJECT_SOURCE_DIR}/cmake/KestruneSdkArchive.cmake
  DEPENDS ${KESTRUNE_LIBRARIES} kestrune-host
  COMMENT "Making ${KS_SDK_NAME}${ks_sdk_suffix}" VERBATIM)
