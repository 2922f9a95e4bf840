// SPDX-License-Identifier: LGPL-2.1-or-later
#include "plugin/catalogue.h"

#include "plugin/entry_points.h"
#include "common/fourcc.h"

namespace {

// Builds the constant table of decoders that the host reads, and searches it by fourcc. The macro
// fills a row in the field order of DecoderInfo and varies only the name, code and kind; the host
// value and the seven entry points are the same in each row made with it. The empty row ends the
// search, so it must stay last.
#define RM_ROW(text, code, kindValue)                                                            \
    {                                                                                            \
        text, code, kindValue, kCatalogueHostValue, ReservedEntry1, ReservedEntry2, CreateDecoder, \
            DecodeSample, GetDecodedOutput, FlushDecoder, ReleaseDecoder                           \
    }

// Initialised data: it exists from load time on and never moves.
const DecoderInfo kCatalogue[kCatalogueRows] = {
    RM_ROW(u"Real Video 10 Decoder", fourcc::RV10, kKindVideo),
    RM_ROW(u"Real Video 20 Decoder", fourcc::RV20, kKindVideo),
    RM_ROW(u"Real Video 30 Decoder", fourcc::RV30, kKindVideo),
    RM_ROW(u"Real Video 40 Decoder", fourcc::RV40, kKindVideo),
    RM_ROW(u"Real Video 41 Decoder", fourcc::RV41, kKindVideo),
    RM_ROW(u"Real Audio 14_4 Decoder", fourcc::A14_4, kKindAudio),
    RM_ROW(u"Real Audio 28_8 Decoder", fourcc::A28_8, kKindAudio),
    RM_ROW(u"Real Audio ATRC Decoder", fourcc::ATRC, kKindAudio),
    RM_ROW(u"Real Audio COOK Decoder", fourcc::COOK, kKindAudio),
    RM_ROW(u"Real Audio DNET Decoder", fourcc::DNET, kKindAudio),
    RM_ROW(u"Real Audio SIPR Decoder", fourcc::SIPR, kKindAudio),
    RM_ROW(u"Real Audio RAAC Decoder", fourcc::RAAC, kKindAudio),
    RM_ROW(u"Real Audio RACP Decoder", fourcc::RACP, kKindAudio),
    {},
};

#undef RM_ROW

}  // namespace

const DecoderInfo* DecoderCatalogue() { return kCatalogue; }

// Code 0 gives null, since the loop stops at the zero row before comparing. COOK passes eight rows
// and returns the ninth; the pointer leads into the static table and must not be freed.
const DecoderInfo* FindCatalogueRow(uint32_t code) {
    for (const DecoderInfo* row = kCatalogue; row->fourcc != 0; ++row) {
        if (row->fourcc == code) return row;
    }
    return nullptr;
}
