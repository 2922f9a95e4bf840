// SPDX-License-Identifier: LGPL-2.1-or-later
// Calls a function with 32-bit arguments pushed right to left, as a host built with another
// compiler does, and reports how far the callee moved the stack pointer back.
#pragma once

#include <cstdint>

struct StackCall {
    uint32_t result;         // EAX after the call
    int32_t bytesLeft;       // bytes still pushed after the call: 0 when the callee removed its own
};

// misalign: the stack pointer at the call instruction is 4 mod 16 instead of 16-byte aligned.
StackCall CallPushingWords(const void* function, const uint32_t* args, int32_t count, bool misalign);
