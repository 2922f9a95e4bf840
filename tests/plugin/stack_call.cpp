// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tests/plugin/stack_call.h"

namespace {

// Makes one call through inline assembly with the stack pointer set by hand. CallPushingWords
// fills a Frame, and the assembly reads the target, arguments and padding through EBX, then writes
// EAX and the leftover stack back by fixed offset. Field order and sizes must therefore match the
// offsets in the assembly.
struct Frame {
    const void* function;  // 0
    const uint32_t* args;  // 4
    int32_t count;         // 8
    uint32_t pad;          // 12
    uint32_t result;       // 16
    int32_t bytesLeft;     // 20
};

}  // namespace

// With count 3, the aligned case drops 4 bytes and pushes 12, 16 in all; the misaligned case drops
// 0 and pushes 12, which leaves 4 mod 16.
StackCall CallPushingWords(const void* function, const uint32_t* args, int32_t count, bool misalign) {
    // Bytes to drop below a 16-byte boundary so that after pushing `count` words the pointer
    // is 4 mod 16 (misaligned) or 0 mod 16 (aligned) at the call.
    Frame frame{function, args, count, misalign ? uint32_t(12 - 4 * count) & 15u : uint32_t(-4 * count) & 15u, 0, 0};
#if defined(__GNUC__) && defined(__i386__)
    // ESI keeps the pointer from before the pushes and EDI the one from before the alignment. The
    // callee must preserve both, and EBX. Words go from args[count - 1] down to args[0], and count
    // 0 pushes none.
    __asm__ volatile(
        "movl %%esp, %%edi\n\t"
        "movl 12(%%ebx), %%ecx\n\t"
        "andl $-16, %%esp\n\t"
        "subl %%ecx, %%esp\n\t"
        "movl %%esp, %%esi\n\t"
        "movl 8(%%ebx), %%ecx\n\t"
        "movl 4(%%ebx), %%edx\n\t"
        "1:\n\t"
        "testl %%ecx, %%ecx\n\t"
        "jz 2f\n\t"
        "pushl -4(%%edx,%%ecx,4)\n\t"
        "decl %%ecx\n\t"
        "jmp 1b\n\t"
        "2:\n\t"
        "call *(%%ebx)\n\t"
        "movl %%eax, 16(%%ebx)\n\t"
        "movl %%esi, %%edx\n\t"
        "subl %%esp, %%edx\n\t"
        "movl %%edx, 20(%%ebx)\n\t"
        "movl %%edi, %%esp\n\t"
        :
        : "b"(&frame)
        : "eax", "ecx", "edx", "esi", "edi", "memory", "cc");
#else
#error "the stack probe needs 32-bit x86 and GCC-style inline assembly"
#endif
    return StackCall{frame.result, frame.bytesLeft};
}
