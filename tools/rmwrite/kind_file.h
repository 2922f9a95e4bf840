// SPDX-License-Identifier: LGPL-2.1-or-later
// Files of the stream kinds ffmpeg's writer cannot make (RealVideo 3.0 and 4.0, COOK, ATRAC3,
// SIPR, 28.8), one stream each, with the headers real files carry and payloads the decoders
// accept: pictures whose slice headers are well formed over pseudo-random macroblock data,
// audio blocks of pseudo-random bits (ATRAC3 blocks start with their sound-unit mark), in the
// interleaving each kind uses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rmwrite {

// The kinds by name: "rv30", "rv40"; "cook" (mono), "cook_js" (joint stereo), "cook_5.1"
// (multichannel); "atrc" (two single channels), "atrc_js" (joint stereo); "sipr" and
// "sipr_1" to "sipr_3" (the four flavors); "28_8" (two rows) and "28_8_12" (twelve rows).
const std::vector<std::string>& StreamKinds();

// The file of one kind; throws std::invalid_argument for a name not in StreamKinds().
std::vector<uint8_t> MakeKindFile(const std::string& kind);

}  // namespace rmwrite
