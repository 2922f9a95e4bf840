// SPDX-License-Identifier: LGPL-2.1-or-later
// In-process stand-in codec libraries for the allocation-failure run. They allocate nothing
// themselves (instances come from a fixed pool), so every counted allocation is the plug-in's.
#pragma once

#include <cstdint>

namespace allocstandins {

// Registers the video stand-in as drvc.dll, drv2.dll and drvi.dll and the audio stand-in under
// every audio library name, in the application folder, or in `folder` when it is given (then
// named by the Helix codecs folder value). Forgets earlier registrations.
void RegisterAll(const char16_t* folder = nullptr);

// Codec instances made and not yet freed (video: Init without Free; audio: opened, not closed).
int32_t LiveVideoInstances();
int32_t LiveAudioInstances();

}  // namespace allocstandins
