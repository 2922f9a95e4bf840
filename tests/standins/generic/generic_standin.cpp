// SPDX-License-Identifier: LGPL-2.1-or-later
// A codec library stand-in that does nothing but say which build it is.
#include <cstdint>

#include "common/callconv.h"

#ifndef STANDIN_ID
#error "STANDIN_ID names the build"
#endif

extern "C" __declspec(dllexport) int32_t RM_STDCALL StandinId() { return STANDIN_ID; }
