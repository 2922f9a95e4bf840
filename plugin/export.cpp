// The library's only export.
#include "common/callconv.h"
#include "plugin/catalogue.h"

using namespace rmvb;

extern "C" const DecoderInfo* RM_STDCALL GetDecoderInfoArray(void) { return rmvb::DecoderCatalogue(); }
