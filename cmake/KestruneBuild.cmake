# Flags shared by every target of both builds, and the helpers to add targets.

# Doubles behave the same in both builds. The plug-in's GBK texts are made by KS_GBK
# (base/gbk_literal.h), so no execution character set is set: plain literals are ASCII.
# What a plug-in's own sources need as well comes with ks_options (below), which every
# library links.
add_compile_options(-msse2 -mfpmath=sse -Wall -Wextra)
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # g++ 12 reports false overlaps in std::basic_string copies at -O2 (GCC bug 105329).
  add_compile_options(-Wno-restrict)
endif()
if(KS_WERROR)
  add_compile_options(-Werror)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/KestruneDeps.cmake)

include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/KestruneContents.cmake)

# The records and calls at the host boundary are those of a 32-bit process.
if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
  math(EXPR ks_bits "${CMAKE_SIZEOF_VOID_P} * 8")
  message(FATAL_ERROR "Kestrune builds 32-bit code only, this configuration is ${ks_bits}-bit: "
                      "configure in a fresh build folder with -DCMAKE_TOOLCHAIN_FILE="
                      "${PROJECT_SOURCE_DIR}/cmake/linux32.cmake (Linux) or "
                      "${PROJECT_SOURCE_DIR}/cmake/mingw-i686.cmake (Windows)")
endif()

# Headers are named from the tree's root ("plugin/plugin.h"). Kestrune's own sources, tests,
# benchmarks and examples see the whole tree and the headers the build makes; another project
# (add_subdirectory, FetchContent, the installed package) sees the public headers only
# (cmake/KestruneContents.cmake), in a folder of Kestrune's own: in the build tree a folder of
# links to them, installed include/kestrune/.
set(KS_GENERATED_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include)
set(KS_PUBLIC_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include/kestrune)
include_directories(${PROJECT_SOURCE_DIR} ${KS_GENERATED_INCLUDE_DIR})
# SQLite for the store; leaves the store out of the lists above when its amalgamation is missing.
include(${CMAKE_CURRENT_LIST_DIR}/KestruneSqlite.cmake)

# ks_public_header_file(header out): the file of a public header, in the tree or made by the
# build.
function(ks_public_header_file header out)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${header})
    set(${out} ${PROJECT_SOURCE_DIR}/${header} PARENT_SCOPE)
  else()
    set(${out} ${KS_GENERATED_INCLUDE_DIR}/${header} PARENT_SCOPE)
  endif()
endfunction()

file(REMOVE_RECURSE ${KS_PUBLIC_INCLUDE_DIR})
foreach(h IN LISTS KESTRUNE_PUBLIC_HEADERS)
  ks_public_header_file(${h} file)
  get_filename_component(d ${KS_PUBLIC_INCLUDE_DIR}/${h} DIRECTORY)
  file(MAKE_DIRECTORY ${d})
  file(CREATE_LINK ${file} ${KS_PUBLIC_INCLUDE_DIR}/${h} SYMBOLIC)
endforeach()

# What every source on Kestrune's headers needs, the product's and a plug-in's: the public
# include folder, C++20 and the floating-point options the boundary depends on, and on
# Windows the static runtime link, so a library imports only Windows system DLLs (a host
# machine has no MinGW runtime DLLs).
add_library(ks_options INTERFACE)
add_library(Kestrune::options ALIAS ks_options)
set_target_properties(ks_options PROPERTIES EXPORT_NAME options)
target_include_directories(ks_options INTERFACE $<BUILD_INTERFACE:${KS_PUBLIC_INCLUDE_DIR}>
                                                $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/kestrune>)
target_compile_features(ks_options INTERFACE cxx_std_20)
target_compile_options(ks_options INTERFACE -msse2 -mfpmath=sse)

if(KS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# UndefinedBehaviorSanitizer alone; under clang it includes the check that every call through
# a function pointer (a host function, a method-table slot) uses the callee's own type.
option(KS_SANITIZE_UB "Build with UndefinedBehaviorSanitizer alone" OFF)
if(KS_SANITIZE_UB)
  add_compile_options(-fsanitize=undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Without the check of dynamic types: its cache in the runtime is shared by all threads
    # without a lock, which the thread checkers of the valgrind tests report.
    add_compile_options(-fno-sanitize=vptr)
    # The plug-in library and the programs that load it share one runtime, a shared one, as
    # the library is linked with --no-undefined.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -m32 -print-runtime-dir
                    OUTPUT_VARIABLE KS_CLANG_RUNTIME_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)
    add_link_options(-shared-libsan -Wl,-rpath,${KS_CLANG_RUNTIME_DIR})
  endif()
endif()

# Functions on either side of the host boundary that are called through another view of their
# type than their C++ one are compiled with these options, so clang's check of a called
# function's type does not apply to them: the plug-in's exports, which the host calls with
# its own types (a record's address), and a fake host whose functions take the raw stack
# words of any call (the development host's).
set(KS_FOREIGN_CALLEE_OPTIONS "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (KS_SANITIZE OR KS_SANITIZE_UB))
  set(KS_FOREIGN_CALLEE_OPTIONS -fno-sanitize=function)
endif()

if(WIN32)
  target_link_options(ks_options INTERFACE -static -static-libgcc -static-libstdc++)
  # ctest runs the test programs under Wine, through the runner the scenario tests use.
  include(${CMAKE_CURRENT_LIST_DIR}/KestrunePlugin.cmake)
  kestrune_wine_run(CMAKE_CROSSCOMPILING_EMULATOR)
else()
  # What the Linux platform layer links, found as the package's configuration finds it.
  find_package(Threads REQUIRED)
  find_package(ICU REQUIRED COMPONENTS uc i18n)
endif()

# ks_add_test(name LABELS l1 [l2...] SOURCES s1 [s2...] [LIBS lib...])
# One CTest test per test program; on win32 ctest runs it under Wine.
function(ks_add_test name)
  cmake_parse_arguments(T "" "" "LABELS;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ks_options GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set(labels ${T_LABELS})
  if(WIN32)
    list(APPEND labels wine)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT 900)
endfunction()


# ks_add_valgrind_test(name LABELS l1 [l2...] COMMAND valgrind-arg... [ENVIRONMENT e...])
# A test that runs a program under valgrind. Without valgrind on the machine the test is
# still there and ctest reports it as skipped.
find_program(KS_VALGRIND valgrind)
function(ks_add_valgrind_test name)
  cmake_parse_arguments(V "" "" "LABELS;COMMAND;ENVIRONMENT" ${ARGN})
  if(KS_VALGRIND)
    add_test(NAME ${name} COMMAND ${KS_VALGRIND} ${V_COMMAND})
  else()
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "valgrind not installed: skipped")
    set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "valgrind not installed")
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${V_LABELS}" TIMEOUT 900)
  if(V_ENVIRONMENT)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT ${V_ENVIRONMENT})
  endif()
endfunction()
