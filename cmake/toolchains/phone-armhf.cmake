# 32-bit ARM as a phone's armeabi-v7a library: ARMv7-A, Thumb-2, NEON, hard float (Debian armhf).
set(SKYHOP_CROSS_TRIPLET arm-linux-gnueabihf)
set(SKYHOP_CROSS_PROCESSOR armv7l)
set(SKYHOP_CROSS_FLAGS "-march=armv7-a -mfpu=neon -mfloat-abi=hard -mthumb")
set(SKYHOP_QEMU qemu-arm)
# A cheap phone's core: ARMv7-A with NEON and VFPv4.
set(SKYHOP_QEMU_CPU cortex-a7)
# Mesa's llvmpipe, its code made by LLVM for armhf and run by qemu-arm, samples every texture at
# one texel; softpipe (no code generation) draws the goldens, and faster under emulation.
set(SKYHOP_QEMU_ENV "GALLIUM_DRIVER=softpipe")
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")
