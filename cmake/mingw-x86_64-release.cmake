# x86_64 release build, the shipped program's flags on the processor the tests run: the x86_64 toolchain
# with the win32 thread model, since the program starts no threads and the
# POSIX threads runtime would only add to its size.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-x86_64.cmake)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-win32)
set(CMAKE_OBJCOPY x86_64-w64-mingw32-objcopy)
set(TSL_RELEASE ON)
