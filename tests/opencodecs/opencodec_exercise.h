// SPDX-License-Identifier: LGPL-2.1-or-later
// Drives the built open codec libraries (build/codecs/) through their entry points as the
// plug-in does, with streams of every kind and packets of random bytes: the tests of the
// libraries and the load/unload cycles of the lifetime test share it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codecapi/audio_codec_api.h"
#include "codecapi/video_codec_api.h"

namespace opencodectest {

// The folder the build leaves the libraries in (beside bin/), ending in a backslash.
std::wstring CodecsFolder();

// A library's entry points; null where it does not export one.
struct AudioEntries {
    RAOpenCodecFn open;
    RAOpenCodec2Fn open2;
    RAInitDecoderFn init;
    RASetFlavorFn setFlavor;
    RADecodeFn decode;
    RAFreeDecoderFn freeDecoder;
    RACloseCodecFn close;
    bool Complete() const { return open && open2 && init && setFlavor && decode && freeDecoder && close; }
};
AudioEntries ResolveAudio(HMODULE library);

struct VideoEntries {
    VideoInitFn init;
    VideoCustomMessageFn message;
    VideoHiveMessageFn hive;
    VideoTransformFn transform;
    VideoFreeFn release;
    bool Complete() const { return init && message && hive && transform && release; }
};
// prefix: "RV20toYUV420" or "RV40toYUV420".
VideoEntries ResolveVideo(HMODULE library, const char* prefix);

// A stream set-up that the library's decoder accepts.
struct AudioStream {
    const wchar_t* file;
    uint32_t sampleRate;
    uint16_t channels;
    uint32_t subPacketSize;
    uint32_t codedFrameSize;
    std::vector<uint8_t> codecData;
    uint32_t flavor;
};
const std::vector<AudioStream>& AudioStreams();

struct VideoStream {
    const char* name;
    uint32_t version;
    uint32_t subFormat;
    std::vector<uint32_t> sizeList;  // pairs; empty: no size list message
};
const std::vector<VideoStream>& VideoStreams();

// What a run found wrong; empty when all was as it must be.
struct Findings {
    std::string problems;
    int outputs = 0;  // pictures or PCM blocks that came out
    void Add(const std::string& problem) { problems += problem + "\n"; }
};

// Opens an instance (both open operations on one handle), sets it up, feeds `packets` frames of
// random bytes (decoding must fail or give PCM within the capacity, never writing beyond it),
// then frees and closes it.
void ExerciseAudio(HMODULE library, const AudioStream& stream, int packets, uint32_t seed, Findings& findings);

// Creates an instance declared at 32 x 32, sends the size list, feeds `packets` random packets
// (a picture must be no larger than announced, nothing is written beyond the buffer the plug-in
// would size), flushes and frees it.
void ExerciseVideo(HMODULE library, const VideoStream& stream, int packets, uint32_t seed, Findings& findings);

}  // namespace opencodectest
