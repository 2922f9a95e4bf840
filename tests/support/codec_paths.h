// SPDX-License-Identifier: LGPL-2.1-or-later
// The codec library search's fixed-storage texts as standard strings, for comparisons and
// failure messages in tests.
#pragma once

#include <string>
#include <vector>

#include "codeclib/codec_library_search.h"

inline std::u16string Text(const rmvb::CodecPath& path) { return std::u16string(path.view()); }

inline std::vector<std::u16string> Paths(const rmvb::CandidateList& list) {
    std::vector<std::u16string> paths;
    for (const rmvb::CodecCandidate& candidate : list) paths.push_back(Text(candidate.path));
    return paths;
}

inline rmvb::CodecCandidate FullPathCandidate(const std::u16string& path) {
    rmvb::CodecCandidate candidate{rmvb::CodecPath(path), rmvb::CandidateSource::HelixFolder, false};
    return candidate;
}
