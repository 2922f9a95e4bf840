// SPDX-License-Identifier: LGPL-2.1-or-later
// The library's only export.
#include "common/callconv.h"
#include "plugin/catalogue.h"

extern "C" const DecoderInfo* RM_STDCALL GetDecoderInfoArray(void) { return DecoderCatalogue(); }
