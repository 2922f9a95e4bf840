// SPDX-License-Identifier: LGPL-2.1-or-later
// What the generic stand-ins export, as the tests call it.
#pragma once

#include <cstdint>

#include "common/callconv.h"

using StandinIdFunction = int32_t(RM_STDCALL*)();
constexpr int32_t kStandinA = 1;  // generic_standin_a.dll
constexpr int32_t kStandinB = 2;  // generic_standin_b.dll
