// SPDX-License-Identifier: LGPL-2.1-or-later
// Calling convention of every host entry point and every codec library entry point.
#pragma once

#if defined(_MSC_VER)
#define RM_STDCALL __stdcall
#elif defined(__GNUC__) && defined(__i386__)
#define RM_STDCALL __attribute__((stdcall))
#else
// Only 32-bit x86 has a separate stdcall convention; elsewhere (native benchmarks) it is the default.
#define RM_STDCALL
#endif
