// SPDX-License-Identifier: LGPL-2.1-or-later
// The codec library search's fixed-storage texts as standard strings, for comparisons and
// failure messages in tests.
#pragma once

#include <string>
#include <vector>

#include "codeclib/codec_library_search.h"

inline std::u16string Text(const CodecPath& path) { return std::u16string(path.view()); }

inline std::vector<std::u16string> Paths(const CandidateList& list) {
    std::vector<std::u16string> paths;
    for (const CodecCandidate& candidate : list) paths.push_back(Text(candidate.path));
    return paths;
}

inline CodecCandidate FullPathCandidate(const std::u16string& path) {
    CodecCandidate candidate{CodecPath(path), CandidateSource::HelixFolder, false};
    return candidate;
}
