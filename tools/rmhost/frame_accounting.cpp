// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rmhost/frame_accounting.h"

#include <algorithm>
#include <initializer_list>

namespace rmhost {
namespace {

// For each frame, whether a picture of its time came out; each picture answers one frame.
std::vector<bool> FramesWithPictures(const std::vector<FedFrame>& frames, std::vector<uint32_t>& pictureTimesMs) {
    std::sort(pictureTimesMs.begin(), pictureTimesMs.end());
    std::vector<uint32_t> taken(pictureTimesMs.size(), 0);  // frames answered, per first index of a time
    std::vector<bool> answered(frames.size(), false);
    for (size_t i = 0; i < frames.size(); ++i) {
        const auto range = std::equal_range(pictureTimesMs.begin(), pictureTimesMs.end(), frames[i].timeMs);
        const size_t first = size_t(range.first - pictureTimesMs.begin());
        if (first < taken.size() && taken[first] < size_t(range.second - range.first)) {
            ++taken[first];
            answered[i] = true;
        }
    }
    return answered;
}

// For each frame, the first frame after it not shown before it (B pictures, shown earlier, come
// between a reference and the frame after it); frames.size() for none.
std::vector<size_t> NextLaterFrames(const std::vector<FedFrame>& frames) {
    std::vector<size_t> next(frames.size(), frames.size());
    std::vector<size_t> stack;
    for (size_t i = frames.size(); i-- > 0;) {
        while (!stack.empty() && frames[stack.back()].timeMs < frames[i].timeMs) stack.pop_back();
        if (!stack.empty()) next[i] = stack.back();
        stack.push_back(i);
    }
    return next;
}

}  // namespace

FramesWithoutPicture AccountFrames(const std::vector<FedFrame>& frames, std::vector<uint32_t> pictureTimesMs,
                                   bool endDrained) {
    FramesWithoutPicture out;
    if (frames.size() <= pictureTimesMs.size()) return out;
    const uint64_t missing = frames.size() - pictureTimesMs.size();
    const std::vector<bool> answered = FramesWithPictures(frames, pictureTimesMs);
    const std::vector<size_t> next = NextLaterFrames(frames);
    const uint32_t latest = pictureTimesMs.empty() ? 0 : pictureTimesMs.back();
    bool heldOne = false;
    uint64_t unanswered = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (answered[i]) continue;
        ++unanswered;
        if (!endDrained) {
            // A decoder deaf to the end packet keeps its last picture (the latest frame's).
            const bool last = next[i] == frames.size() && (pictureTimesMs.empty() || frames[i].timeMs > latest);
            if (last && !heldOne) {
                heldOne = true;
                ++out.heldBack;
            } else {
                ++out.refused;
            }
        } else if (next[i] < frames.size() && frames[next[i]].keyframe && !frames[next[i]].gavePicture) {
            // The decoder drops the reference it holds when a picture of another size starts,
            // which only a key frame can (pictures are not resampled to serve as references),
            // so that key frame gives nothing; after a frame refused it gives the one held.
            ++out.droppedAtSizeChange;
        } else {
            ++out.refused;
        }
    }
    // Pictures whose times name no frame: the codec's times do not tell the frames apart, and
    // only as many frames as pictures are missing count. Which of them were held or dropped is
    // then a guess; a frame without a picture that nothing explains was refused.
    uint64_t excess = unanswered > missing ? unanswered - missing : 0;
    for (uint32_t* count : {&out.heldBack, &out.droppedAtSizeChange, &out.refused}) {
        const uint32_t less = uint32_t(std::min<uint64_t>(excess, *count));
        *count -= less;
        excess -= less;
    }
    return out;
}

}  // namespace rmhost
