# Every C and C++ compile through ccache where it is installed (Debian's ccache),
# unless a launcher is chosen already (CMAKE_CXX_COMPILER_LAUNCHER, also from the
# environment; empty for none). Its cache is ccache's own, ~/.cache/ccache, kept between builds
# and shared by every build of this machine: paths below the source folder are
# hashed relative to it (base_dir), and the build folder is not hashed, so a clone
# in another folder, or another build folder, finds what one has compiled. (The
# debug information of such an object names the folder it was first compiled in.)
if(DEFINED CMAKE_CXX_COMPILER_LAUNCHER OR DEFINED CMAKE_C_COMPILER_LAUNCHER)
  return()
endif()
find_program(REIHE_CCACHE ccache)
if(NOT REIHE_CCACHE)
  message(STATUS "ccache not found: compiling without a cache")
  return()
endif()
set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${REIHE_CCACHE})
set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
