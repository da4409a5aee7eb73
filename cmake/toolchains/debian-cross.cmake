# A Debian cross toolchain over multiarch packages: the compilers of crossbuild-essential-<arch>,
# the libraries and their .pc files from /usr/lib/<triplet> (installed by scripts/setup --phone),
# no sysroot. Test programs run on the emulated CPU through qemu-user. Included by the ABI's file
# after it set SKYHOP_CROSS_TRIPLET, SKYHOP_CROSS_PROCESSOR, SKYHOP_CROSS_FLAGS, SKYHOP_QEMU,
# SKYHOP_QEMU_CPU and SKYHOP_QEMU_ENV.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR "${SKYHOP_CROSS_PROCESSOR}")
set(CMAKE_C_COMPILER "${SKYHOP_CROSS_TRIPLET}-gcc")
set(CMAKE_CXX_COMPILER "${SKYHOP_CROSS_TRIPLET}-g++")
set(CMAKE_LIBRARY_ARCHITECTURE "${SKYHOP_CROSS_TRIPLET}")
set(CMAKE_C_FLAGS_INIT "${SKYHOP_CROSS_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${SKYHOP_CROSS_FLAGS}")

# Only the target's libraries: the host's /usr/lib/x86_64-linux-gnu is never searched, the
# shared /usr/include and /usr/share (headers, CMake package files) are.
set(CMAKE_IGNORE_PATH "/usr/lib/x86_64-linux-gnu" "/lib/x86_64-linux-gnu")
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${SKYHOP_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# The multiarch loader and libraries are where the emulated program looks for them (/lib, /usr/lib
# of the triplet), so qemu needs no -L; the CPU is a phone's core rather than qemu's "max".
# SKYHOP_QEMU_ENV: the environment of every emulated program (Mesa's driver under emulation).
set(CMAKE_CROSSCOMPILING_EMULATOR "env;${SKYHOP_QEMU_ENV};${SKYHOP_QEMU};-cpu;${SKYHOP_QEMU_CPU}")
