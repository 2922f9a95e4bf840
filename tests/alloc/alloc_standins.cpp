// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tests/alloc/alloc_standins.h"

#include <cstring>
#include <string>
#include <vector>

#include "codecapi/audio_codec_api.h"
#include "tests/support/platform_simulation.h"
#include "codecapi/video_codec_api.h"

namespace allocstandins {
namespace {

// Plays the video and audio codec libraries inside the test process. RegisterAll publishes the
// function tables under the library names; a decoder then opens an instance from a static pool,
// gets constant pictures or samples from it, and frees it. The live flags in the two pools are the
// shared state, and the Live counts read them to show an instance that was not given back.
struct VideoInstance {
    bool live;
    uint32_t width;
    uint32_t height;
};
VideoInstance videoPool[64];

struct AudioInstance {
    bool live;
};
AudioInstance audioPool[64];

// Takes the first free slot and clears it before use, so a size left by an earlier instance does
// not carry over. The scan uses no lock.
template <typename T, size_t N>
T* Take(T (&pool)[N]) {
    for (T& slot : pool) {
        if (!slot.live) {
            slot = T{};
            slot.live = true;
            return &slot;
        }
    }
    return nullptr;
}

template <typename T, size_t N>
int32_t Live(const T (&pool)[N]) {
    int32_t live = 0;
    for (const T& slot : pool) live += slot.live ? 1 : 0;
    return live;
}

int32_t RM_STDCALL VideoInit(const VideoInitRecord* record, void** instance) {
    VideoInstance* made = Take(videoPool);
    // With all 64 slots live, Init returns -1 and leaves *instance untouched.
    if (made == nullptr) return -1;
    made->width = record->codedWidth;
    made->height = record->codedHeight;
    *instance = made;
    return 0;
}
int32_t RM_STDCALL VideoCustomMessage(const void*, void*) { return 0; }
int32_t RM_STDCALL VideoHiveMessage(const void*, void*) { return 0; }
int32_t RM_STDCALL VideoFree(void* instance) {
    // Only the flag is dropped here; Take clears the rest on reuse.
    static_cast<VideoInstance*>(instance)->live = false;
    return 0;
}
// Every packet gives a picture at the coded size, so a declared size that differs is rescaled.
int32_t RM_STDCALL VideoTransform(const uint8_t*, uint8_t* picture, const TransformInput* input,
                                  TransformOutput* output, void* instance) {
    const auto* codec = static_cast<const VideoInstance*>(instance);
    // One full-size plane and two quarter-size planes: 160 x 120 fills 160 * 120 * 3 / 2 = 28800
    // bytes, which the picture buffer must hold.
    std::memset(picture, 0x40, size_t(codec->width) * codec->height * 3 / 2);
    output->pictureFlags = 1;
    output->timeMs = input->timeMs;
    output->decodedWidth = codec->width;
    output->decodedHeight = codec->height;
    return 0;
}

// The caller's field must be null before the first open, since a value already there counts as an
// open instance and no slot is taken.
int32_t Open(void** instance) {
    if (*instance != nullptr) return 0;  // the second open operation keeps the first's instance
    AudioInstance* made = Take(audioPool);
    if (made == nullptr) return -1;
    *instance = made;
    return 0;
}
int32_t RM_STDCALL AudioOpenCodec2(void** instance, const char*) { return Open(instance); }
int32_t RM_STDCALL AudioOpenCodec(void** instance) { return Open(instance); }
int32_t RM_STDCALL AudioInitDecoder(void*, const AudioInitRecord*) { return 0; }
int32_t RM_STDCALL AudioSetFlavor(void*, uint32_t) { return 0; }
int32_t RM_STDCALL AudioSetDLLAccessPath(const char*) { return 0; }
int32_t RM_STDCALL AudioFreeDecoder(void*) { return 0; }
int32_t RM_STDCALL AudioCloseCodec(void* instance) {
    static_cast<AudioInstance*>(instance)->live = false;
    return 0;
}
int32_t RM_STDCALL AudioDecode(void*, const uint8_t*, int32_t, uint8_t* pcm, int32_t* pcmLength, int32_t) {
    // On entry the length is the room in pcm, on return the bytes written: room for 10240 gives
    // 64, room for 40 gives 40.
    const int32_t produced = *pcmLength < 64 ? *pcmLength : 64;
    std::memset(pcm, 0x11, size_t(produced));
    *pcmLength = produced;
    return 0;
}
void RM_STDCALL AudioGetFlavorProperty() {}

template <typename Fn>
void* Address(Fn function) {
    return reinterpret_cast<void*>(function);
}

}  // namespace

void RegisterAll(const char16_t* folder) {
    // Reset comes before the registrations so that it does not drop them. The pools are not
    // cleared here, so an instance still live from earlier keeps counting.
    platform::simulation::Reset();
    const std::u16string where = folder != nullptr ? folder : u"";
    if (!where.empty()) {
        platform::simulation::SetDefaultValue(u"Helix\\HelixSDK\\10.0\\Preferences\\DT_Codecs", platform::kRegSz,
                                        where.c_str(), uint32_t((where.size() + 1) * sizeof(char16_t)));
    }
    auto place = [&where](const char16_t* name, const std::vector<platform::simulation::Export>& exports) {
        if (where.empty()) {
            platform::simulation::RegisterApplicationLibrary(name, exports);
        } else {
            // Folder and name are joined as they stand, so the folder must end with a backslash.
            platform::simulation::RegisterLibrary(where + name, exports);
        }
    };
    const std::vector<platform::simulation::Export> video = {
        {"RV40toYUV420CustomMessage", Address(&VideoCustomMessage)}, {"RV40toYUV420Free", Address(&VideoFree)},
        {"RV40toYUV420HiveMessage", Address(&VideoHiveMessage)},     {"RV40toYUV420Init", Address(&VideoInit)},
        {"RV40toYUV420Transform", Address(&VideoTransform)},
    };
    for (const char16_t* name : {u"drvc.dll", u"drv2.dll", u"drvi.dll"}) place(name, video);
    const std::vector<platform::simulation::Export> audio = {
        {"RACloseCodec", Address(&AudioCloseCodec)},     {"RADecode", Address(&AudioDecode)},
        {"RAFreeDecoder", Address(&AudioFreeDecoder)},   {"RAGetFlavorProperty", Address(&AudioGetFlavorProperty)},
        {"RAInitDecoder", Address(&AudioInitDecoder)},   {"RAOpenCodec", Address(&AudioOpenCodec)},
        {"RAOpenCodec2", Address(&AudioOpenCodec2)},     {"RASetFlavor", Address(&AudioSetFlavor)},
        {"RASetDLLAccessPath", Address(&AudioSetDLLAccessPath)},
    };
    for (const char16_t* name : {u"14_4.dll", u"28_8.dll", u"ATRC.dll", u"COOK.dll", u"DNET.dll", u"SIPR.dll", u"RAAC.dll"})
        place(name, audio);
}

int32_t LiveVideoInstances() { return Live(videoPool); }
int32_t LiveAudioInstances() { return Live(audioPool); }

}  // namespace allocstandins
