# 64-bit Arm Linux with Debian's cross compiler (g++-aarch64-linux-gnu). The
# programs are linked statically, so qemu-aarch64-static (qemu-user-static) runs
# them directly: CTest and the test discovery start every target binary through it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Libraries, headers and packages of the target only; the build's tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(REIHE_QEMU_AARCH64 qemu-aarch64-static)
if(NOT REIHE_QEMU_AARCH64)
  message(FATAL_ERROR "qemu-aarch64-static not found (Debian package qemu-user-static)")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${REIHE_QEMU_AARCH64})
