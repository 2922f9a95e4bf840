// The two file names under which the plug-in looks for a fourcc's codec library, and the export
// names it resolves from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rmhost {

struct LibraryNames {
    std::u16string preferred;
    std::u16string legacy;
};

// kind: 2 video, 3 audio (the stream format's kind decides, as in the plug-in).
LibraryNames CodecLibraryNames(uint32_t fourcc, int32_t kind);

struct ExportChoice {
    std::string operation;           // e.g. "Transform", "RADecode"
    std::vector<std::string> names;  // looked up in this order
    bool required = true;
};

// Video: each operation under its RV20toYUV420 then its RV40toYUV420 name. Audio: the nine names;
// one of the two open operations is enough.
std::vector<ExportChoice> CodecExports(int32_t kind);

}  // namespace rmhost
