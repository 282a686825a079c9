# The fuzzing build: clang -m32 with libFuzzer's coverage and the address and undefined
# behaviour sanitizers (function-type checks included) on every library of the product, so
# each fuzz target exercises the same code the plug-in ships. The fuzz targets themselves
# link libFuzzer's driver (fuzz/CMakeLists.txt).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
# -m32 is part of the compiler's command, as in linux32.cmake.
set(CMAKE_C_COMPILER clang -m32)
set(CMAKE_CXX_COMPILER clang++ -m32)
set(ks_fuzz_flags "-fsanitize=fuzzer-no-link,address,undefined,function -fno-sanitize-recover=undefined,function -fno-omit-frame-pointer")
set(CMAKE_C_FLAGS_INIT "${ks_fuzz_flags}")
set(CMAKE_CXX_FLAGS_INIT "${ks_fuzz_flags}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fsanitize=address,undefined,function")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-fsanitize=address,undefined,function")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-fsanitize=address,undefined,function")
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/lib/i386-linux-gnu)
set(KS_FUZZ ON CACHE BOOL "Build the libFuzzer targets" FORCE)
