/*
 * Picks a codec library's file names and export names by kind. CodecLibraryNames copies the
 * preferred and legacy names from the video or audio helper; CodecExports builds the lookup list.
 * In both, a kind other than video is handled as audio.
 */
#include "tools/rmhost/library_names.h"

#include "audio/audio_library_names.h"
#include "plugin/fourcc.h"
#include "video/video_library_names.h"

namespace rmhost {

LibraryNames CodecLibraryNames(uint32_t fourcc, int32_t kind) {
    if (kind == kKindVideo) {
        const VideoLibraryNames names = VideoLibraryNamesFor(fourcc);
        return {names.preferred, names.legacy};
    }
    const AudioLibraryNames names = AudioLibraryNamesFor(fourcc);
    return {names.preferred, names.legacy};
}

std::vector<ExportChoice> CodecExports(int32_t kind) {
    std::vector<ExportChoice> exports;
    if (kind == kKindVideo) {
        // Transform becomes RV20toYUV420Transform, then RV40toYUV420Transform; required keeps its
        // default of true.
        for (const char* operation : {"CustomMessage", "Free", "HiveMessage", "Init", "Transform"}) {
            exports.push_back({operation, {std::string("RV20toYUV420") + operation, std::string("RV40toYUV420") + operation}});
        }
        return exports;
    }
    for (const char* name : {"RACloseCodec", "RADecode", "RAFreeDecoder", "RAGetFlavorProperty", "RAInitDecoder"}) {
        exports.push_back({name, {name}, true});
    }
    // The flag cannot say "one of these two", so both open operations are marked optional.
    exports.push_back({"RAOpenCodec2", {"RAOpenCodec2"}, false});
    exports.push_back({"RAOpenCodec", {"RAOpenCodec"}, false});
    exports.push_back({"RASetFlavor", {"RASetFlavor"}, false});
    exports.push_back({"RASetDLLAccessPath", {"RASetDLLAccessPath"}, false});
    return exports;
}

}  // namespace rmhost
