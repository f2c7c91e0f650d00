# Cross build for 32-bit ARM (armhf) against a sysroot of Debian's armhf
# packages (scripts/arm-sysroot.sh armhf); runs under qemu-arm.
set(SHELL_CROSS_ARCH armhf)
set(SHELL_CROSS_TRIPLE arm-linux-gnueabihf)
set(SHELL_CROSS_QEMU qemu-arm)
set(CMAKE_SYSTEM_PROCESSOR arm)
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")
