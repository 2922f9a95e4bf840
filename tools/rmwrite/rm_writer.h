// SPDX-License-Identifier: LGPL-2.1-or-later
// A small RealMedia writer: headers, one DATA chunk of version 0 packets and an index per
// stream. Enough to make sample files; it writes what the reader in tools/rm expects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/rmwrite/field_writer.h"

namespace rmwrite {

struct StreamDescription {
    uint16_t number = 0;
    std::string name;
    std::string mime;
    std::vector<uint8_t> typeSpecific;
    uint32_t durationMs = 0;
};

struct OutPacket {
    uint16_t stream = 0;
    uint32_t timeMs = 0;
    bool keyframe = false;
    std::vector<uint8_t> payload;
};

struct Content {
    std::string title, author, copyright, comment;
};

// Packets go out in the order given (interleave them by time first); every keyframe packet of
// a stream gets an index record.
std::vector<uint8_t> WriteRealMedia(const std::vector<StreamDescription>& streams, const std::vector<OutPacket>& packets,
                                    const Content& content);

}  // namespace rmwrite
