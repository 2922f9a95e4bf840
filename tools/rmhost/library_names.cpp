#include "tools/rmhost/library_names.h"

#include "plugin/fourcc.h"
#include "video/video_library_names.h"

namespace rmhost {
namespace {

// The audio library's base name: the fourcc's bytes up to a zero byte; RACP streams use the
// RAAC files.
std::u16string AudioBaseName(uint32_t fourcc) {
    std::u16string base;
    for (int shift = 0; shift < 32; shift += 8) {
        const char16_t unit = char16_t((fourcc >> shift) & 0xFF);
        if (unit == 0) break;
        base.push_back(unit);
    }
    if (base == u"RACP") base = u"RAAC";
    return base;
}

}  // namespace

LibraryNames CodecLibraryNames(uint32_t fourcc, int32_t kind) {
    if (kind == kKindVideo) {
        const VideoLibraryNames names = VideoLibraryNamesFor(fourcc);
        return {names.preferred, names.legacy};
    }
    const std::u16string base = AudioBaseName(fourcc);
    return {base + u".dll", base + u"3260.dll"};
}

std::vector<ExportChoice> CodecExports(int32_t kind) {
    std::vector<ExportChoice> exports;
    if (kind == kKindVideo) {
        for (const char* operation : {"CustomMessage", "Free", "HiveMessage", "Init", "Transform"}) {
            exports.push_back({operation, {std::string("RV20toYUV420") + operation, std::string("RV40toYUV420") + operation}});
        }
        return exports;
    }
    for (const char* name : {"RACloseCodec", "RADecode", "RAFreeDecoder", "RAGetFlavorProperty", "RAInitDecoder"}) {
        exports.push_back({name, {name}, true});
    }
    exports.push_back({"RAOpenCodec2", {"RAOpenCodec2"}, false});
    exports.push_back({"RAOpenCodec", {"RAOpenCodec"}, false});
    exports.push_back({"RASetFlavor", {"RASetFlavor"}, false});
    exports.push_back({"RASetDLLAccessPath", {"RASetDLLAccessPath"}, false});
    return exports;
}

}  // namespace rmhost
