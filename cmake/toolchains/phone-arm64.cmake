# 64-bit ARM as a phone's arm64-v8a library (Debian arm64).
set(SKYHOP_CROSS_TRIPLET aarch64-linux-gnu)
set(SKYHOP_CROSS_PROCESSOR aarch64)
set(SKYHOP_CROSS_FLAGS "-march=armv8-a")
set(SKYHOP_QEMU qemu-aarch64)
set(SKYHOP_QEMU_CPU cortex-a53)
# The same Mesa driver as the armhf build (see phone-armhf.cmake).
set(SKYHOP_QEMU_ENV "GALLIUM_DRIVER=softpipe")
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")
