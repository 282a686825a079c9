# Native 32-bit Linux build: the development build of the plug-in. -m32 is part of the
# compiler's command, in every compile and link and in CMake's checks, so a project's own
# CMAKE_CXX_FLAGS or linker flags keep the 32-bit build.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc -m32)
set(CMAKE_CXX_COMPILER g++ -m32)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/lib/i386-linux-gnu)
