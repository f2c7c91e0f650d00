# The part of the cross toolchain files (toolchain-<arch>.cmake) that every
# Debian architecture shares: Debian's crossbuild-essential-<arch> against a
# sysroot of Debian's <arch> packages (scripts/arm-sysroot.sh); programs and
# tests run under qemu-user with that sysroot. The including file sets
# SHELL_CROSS_ARCH (Debian's name), SHELL_CROSS_TRIPLE (the GNU triplet, also
# the multiarch folder), SHELL_CROSS_QEMU and CMAKE_SYSTEM_PROCESSOR.
#
# The sysroot is SHELL_SYSROOT (cache or environment), by default
# build-<arch>-sysroot/ in the source tree. Configure without ccache's
# base_dir (CCACHE_BASEDIR): it makes --sysroot relative, and CMake then
# records wrong implicit include folders.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${SHELL_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${SHELL_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${SHELL_CROSS_TRIPLE})

if(NOT SHELL_SYSROOT)
  if(DEFINED ENV{SHELL_SYSROOT})
    set(SHELL_SYSROOT "$ENV{SHELL_SYSROOT}")
  else()
    get_filename_component(SHELL_SYSROOT
                           "${CMAKE_CURRENT_LIST_DIR}/../build-${SHELL_CROSS_ARCH}-sysroot"
                           ABSOLUTE)
  endif()
endif()
if(NOT EXISTS "${SHELL_SYSROOT}/usr/include")
  message(FATAL_ERROR "No ${SHELL_CROSS_ARCH} sysroot in ${SHELL_SYSROOT}: run "
                      "scripts/arm-sysroot.sh ${SHELL_CROSS_ARCH} first")
endif()
# try_compile projects read this file again: hand them the same sysroot.
set(ENV{SHELL_SYSROOT} "${SHELL_SYSROOT}")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SHELL_SYSROOT)

set(CMAKE_SYSROOT "${SHELL_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH "${SHELL_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config of the build machine, reading the sysroot's .pc files.
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${SHELL_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR}
    "${SHELL_SYSROOT}/usr/lib/${SHELL_CROSS_TRIPLE}/pkgconfig:${SHELL_SYSROOT}/usr/share/pkgconfig")
# The sysroot's /usr/include is the compiler's own: naming it again with
# -isystem would put it before the C++ headers and break their #include_next.
set(ENV{PKG_CONFIG_SYSTEM_INCLUDE_PATH} "${SHELL_SYSROOT}/usr/include")
set(ENV{PKG_CONFIG_SYSTEM_LIBRARY_PATH}
    "${SHELL_SYSROOT}/usr/lib/${SHELL_CROSS_TRIPLE}:${SHELL_SYSROOT}/usr/lib")

# The libraries' own dependencies are found in the sysroot too (the sysroot
# has no ld.so.conf of its own).
set(SHELL_SYSROOT_LIBDIR "${SHELL_SYSROOT}/usr/lib/${SHELL_CROSS_TRIPLE}")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT
      "-Wl,-rpath-link,${SHELL_SYSROOT_LIBDIR} -Wl,-rpath-link,${SHELL_SYSROOT_LIBDIR}/pulseaudio")
endforeach()

set(CMAKE_CROSSCOMPILING_EMULATOR ${SHELL_CROSS_QEMU} -L "${SHELL_SYSROOT}")
