# Flags shared by every target of both builds, and the helpers to add targets.

# Doubles behave the same in both builds; narrow literals are GBK in the binary (gcc only:
# clang, used for the fuzzing build, has no GBK execution character set).
add_compile_options(-msse2 -mfpmath=sse -Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-fexec-charset=GBK)
endif()
if(KS_WERROR)
  add_compile_options(-Werror)
endif()
# g++ 12 reports false overlaps in std::basic_string copies at -O2 (GCC bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-restrict)
endif()
include_directories(${PROJECT_SOURCE_DIR})

if(KS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(WIN32)
  # The DLL and the programs import only Windows system DLLs.
  add_link_options(-static -static-libgcc -static-libstdc++)
  # ctest runs the test programs under Wine, in a prefix of the build's own.
  set(KS_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
else()
  find_library(KS_ICU_UC icuuc REQUIRED)
  find_library(KS_ICU_I18N icui18n REQUIRED)
endif()

# ks_add_test(name LABELS l1 [l2...] SOURCES s1 [s2...] [LIBS lib...])
# One CTest test per test program; on win32 ctest runs it under Wine.
function(ks_add_test name)
  cmake_parse_arguments(T "" "" "LABELS;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set(labels ${T_LABELS})
  if(WIN32)
    list(APPEND labels wine)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT 900)
endfunction()
