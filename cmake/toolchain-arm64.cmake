# Cross build for 64-bit ARM (arm64) against a sysroot of Debian's arm64
# packages (scripts/arm-sysroot.sh arm64); runs under qemu-aarch64.
set(SHELL_CROSS_ARCH arm64)
set(SHELL_CROSS_TRIPLE aarch64-linux-gnu)
set(SHELL_CROSS_QEMU qemu-aarch64)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")
