# 32-bit ARM as a phone's armeabi-v7a library: ARMv7-A, Thumb-2, NEON, hard float (Debian armhf).
set(SKYHOP_CROSS_TRIPLET arm-linux-gnueabihf)
set(SKYHOP_CROSS_PROCESSOR armv7l)
set(SKYHOP_CROSS_FLAGS "-march=armv7-a -mfpu=neon -mfloat-abi=hard -mthumb")
set(SKYHOP_QEMU qemu-arm)
# A cheap phone's core: ARMv7-A with NEON and VFPv4.
set(SKYHOP_QEMU_CPU cortex-a7)
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")
