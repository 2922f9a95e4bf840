// SPDX-License-Identifier: LGPL-2.1-or-later
// The audio instances this library has handed out and not yet freed. The plug-in calls both open
// operations on one handle field, so the second must recognise the instance the first made (and
// keep it) without reading through a handle that might be anything else.
#pragma once

namespace opencodecs {

struct Listed {
    Listed* nextListed = nullptr;
};

// Thread-safe (a slim lock, no kernel object): decoders are created on several threads.
void AddLive(Listed* instance);
void RemoveLive(Listed* instance);
bool IsLive(const void* handle);

}  // namespace opencodecs
