# 32-bit x86 Linux, linked statically. It is where 32-bit size_t, pointers and
# file offsets meet the code. Where the kernel starts 32-bit programs
# (scripts/probe-32bit) the tests run natively; elsewhere all of them run under
# qemu-i386 (user mode). Either way the build names qemu-i386 as SW_QEMU_I386:
# its processor (qemu 7.2) has no SHA instructions, so the tests of the
# portable SHA paths and the tool's golden keys also run there
# (tests/CMakeLists.txt). It does have AES instructions, so both AES paths run
# there, as natively.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Static: neither the kernel nor the emulator then needs 32-bit system libraries.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -pthread")
find_program(SW_QEMU_I386 NAMES qemu-i386 qemu-i386-static REQUIRED)
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/probe-32bit
                RESULT_VARIABLE sw_probe_status OUTPUT_QUIET)
if(NOT sw_probe_status EQUAL 0)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SW_QEMU_I386})
endif()
