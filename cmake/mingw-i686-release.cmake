# i686 release build, the setup.exe that ships: the i686 toolchain
# with the win32 thread model, since the program starts no threads and the
# POSIX threads runtime would only add to its size.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
set(CMAKE_OBJCOPY i686-w64-mingw32-objcopy)
set(TSL_RELEASE ON)
