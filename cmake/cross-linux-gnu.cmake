# Linux on another processor with Debian's cross compiler (g++-TRIPLE), the
# triple given as REIHE_CROSS_TRIPLE (the cross presets set it). The programs are
# linked statically, so qemu-user-static runs them directly: CTest and the test
# discovery start every target binary through it.
#
#   triple                 processor  emulator
#   aarch64-linux-gnu      aarch64    qemu-aarch64-static
#   arm-linux-gnueabihf    arm        qemu-arm-static (32-bit, ARMv7 with VFP)
#   i686-linux-gnu         i686       qemu-i386-static (x87 doubles, FLT_EVAL_METHOD 2)
#   s390x-linux-gnu        s390x      qemu-s390x-static (big-endian)
#   riscv64-linux-gnu      riscv64    qemu-riscv64-static
# try_compile's projects read this file again: they need the triple too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES REIHE_CROSS_TRIPLE)

if(NOT REIHE_CROSS_TRIPLE)
  message(FATAL_ERROR "REIHE_CROSS_TRIPLE: the target's triple, e.g. arm-linux-gnueabihf")
endif()
string(REGEX MATCH "^[^-]+" processor "${REIHE_CROSS_TRIPLE}")
# qemu names 32-bit x86 by its first processor.
string(REGEX REPLACE "^i.86$" "i386" emulated "${processor}")

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${processor})
set(CMAKE_C_COMPILER ${REIHE_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${REIHE_CROSS_TRIPLE}-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Libraries, headers and packages of the target only; the build's tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${REIHE_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(REIHE_QEMU qemu-${emulated}-static)
if(NOT REIHE_QEMU)
  message(FATAL_ERROR "qemu-${emulated}-static not found (Debian package qemu-user-static)")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${REIHE_QEMU})
