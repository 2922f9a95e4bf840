// SPDX-License-Identifier: LGPL-2.1-or-later
// Makes a stand-in codec library import depx.dll, so that the loader must find depx.dll before
// the codec library can load at all.
#include <cstdint>

#include "common/callconv.h"

extern "C" __declspec(dllimport) int32_t DepxValue();

extern "C" __declspec(dllexport) int32_t RM_STDCALL StandinDependencyValue() { return DepxValue(); }
