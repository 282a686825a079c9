# Outside code the tests and benchmarks use, found through CMake's own search.
#
# GoogleTest: an installed GTest package built for this target, else its sources (the
# system's copy under <prefix>/src/googletest for one of CMake's system prefixes), built
# with the build's own flags. The header-only peers (nlohmann/json, RapidJSON) are found
# as packages and their headers are made visible through a folder of the build's own
# (ks_peer_include), so the cross build does not see the system's other headers.

function(ks_find_gtest)
  if(TARGET GTest::gtest_main)
    return()
  endif()
  if(NOT KS_SANITIZE AND NOT WIN32)
    find_package(GTest CONFIG QUIET)
  endif()
  if(TARGET GTest::gtest_main)
    message(STATUS "GoogleTest: package ${GTest_DIR}")
    return()
  endif()
  set(prefixes ${CMAKE_SYSTEM_PREFIX_PATH})
  list(REMOVE_DUPLICATES prefixes)
  find_path(KS_GTEST_SOURCE_DIR CMakeLists.txt PATHS ${prefixes} PATH_SUFFIXES src/googletest
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH DOC "GoogleTest sources")
  if(NOT KS_GTEST_SOURCE_DIR)
    message(FATAL_ERROR "GoogleTest not found: install googletest (its sources) or set "
                        "KS_GTEST_SOURCE_DIR")
  endif()
  message(STATUS "GoogleTest: built from ${KS_GTEST_SOURCE_DIR}")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(${KS_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endfunction()

# ks_peer_include(<var> <package> <header>): finds the header-only package and links its
# include folder for <header>'s top folder into ${CMAKE_BINARY_DIR}/peer-include; sets <var>
# to that folder, or to "" when the package is missing.
function(ks_peer_include var package header)
  find_package(${package} CONFIG QUIET NO_CMAKE_FIND_ROOT_PATH)
  set(dirs)
  foreach(t nlohmann_json::nlohmann_json RapidJSON rapidjson)
    if(TARGET ${t})
      get_target_property(d ${t} INTERFACE_INCLUDE_DIRECTORIES)
      list(APPEND dirs ${d})
    endif()
  endforeach()
  list(APPEND dirs ${RapidJSON_INCLUDE_DIRS} ${RAPIDJSON_INCLUDE_DIRS})
  find_path(KS_${package}_INCLUDE ${header} HINTS ${dirs} NO_CMAKE_FIND_ROOT_PATH)
  set(peer ${CMAKE_BINARY_DIR}/peer-include)
  if(NOT KS_${package}_INCLUDE)
    set(${var} "" PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "/.*" "" top ${header})
  if(NOT EXISTS ${peer}/${top})
    file(MAKE_DIRECTORY ${peer})
    file(CREATE_LINK ${KS_${package}_INCLUDE}/${top} ${peer}/${top} SYMBOLIC)
  endif()
  set(${var} ${peer} PARENT_SCOPE)
endfunction()
