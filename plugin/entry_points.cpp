// SPDX-License-Identifier: LGPL-2.1-or-later
#include "plugin/entry_points.h"

#include <cstdint>

#include "plugin/stream_handle.h"

void RM_STDCALL ReservedEntry1(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void RM_STDCALL ReservedEntry2(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}

RMVBDecoder* RM_STDCALL CreateDecoder(const StreamFormat* format, const CodecConfig* config) {
    return CreateOpenedHandle(CreateStreamDecoder, format, config);
}

int32_t RM_STDCALL DecodeSample(RMVBDecoder* handle, const InputSample* sample) {
    if (handle == nullptr || sample == nullptr || !handle->inner) return 0;
    // A packet that ends before it starts has no length a decoder could take.
    if (sample->dataEnd < sample->dataStart) return 0;
    const int32_t size = int32_t(uint32_t(sample->dataEnd) - uint32_t(sample->dataStart));
    const auto* data = reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(sample->buffer) +
                                                        uintptr_t(int32_t(sample->dataStart)));
    const int32_t syncFlag = (sample->flags & kSampleSyncFlag) ? 1 : 0;
    return handle->inner->Decode(data, size, sample->timestamp, syncFlag);
}

void* RM_STDCALL GetDecodedOutput(RMVBDecoder* handle) {
    if (handle == nullptr || !handle->inner) return nullptr;
    return handle->inner->GetOutput();
}

void RM_STDCALL FlushDecoder(RMVBDecoder* handle) {
    if (handle == nullptr || !handle->inner) return;
    handle->inner->Flush();
}

void RM_STDCALL ReleaseDecoder(RMVBDecoder* handle) {
    // The host held the handle from CreateDecoder's release() to here; destruction closes the
    // decoder and gives back its codec library use.
    delete handle;
}
