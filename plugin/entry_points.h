// SPDX-License-Identifier: LGPL-2.1-or-later
// The seven functions every catalogue row points to. Not exported: the host reaches them
// through the catalogue only. The plug-in is built without C++ exceptions, so none can leave.
#pragma once

#include <cstdint>

#include "common/callconv.h"
#include "common/host_records.h"

class RMVBDecoder;

void RM_STDCALL ReservedEntry1(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
void RM_STDCALL ReservedEntry2(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
RMVBDecoder* RM_STDCALL CreateDecoder(const StreamFormat* format, const CodecConfig* config);
int32_t RM_STDCALL DecodeSample(RMVBDecoder* handle, const InputSample* sample);
void* RM_STDCALL GetDecodedOutput(RMVBDecoder* handle);
void RM_STDCALL FlushDecoder(RMVBDecoder* handle);
void RM_STDCALL ReleaseDecoder(RMVBDecoder* handle);
