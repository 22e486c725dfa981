# 32-bit x86 Linux, linked statically; tests run under qemu-i386 (user mode),
# since this kernel cannot start 32-bit programs itself. It is where 32-bit
# size_t, pointers and file offsets meet the code, and, as the emulated
# processor (qemu-i386 7.2) has no SHA instructions, where the portable SHA paths
# run. It does have AES instructions, so both AES paths run, as natively.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Static: the emulator then needs no 32-bit system libraries.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -pthread")
find_program(SW_QEMU_I386 NAMES qemu-i386 qemu-i386-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SW_QEMU_I386})
