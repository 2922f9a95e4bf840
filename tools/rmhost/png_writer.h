// One picture as a PNG, converted from studio-range 4:2:0 (BT.601) to RGB.
#pragma once

#include <filesystem>

#include "common/host_records.h"

namespace rmhost {

// Throws HostError when the file cannot be written.
void WritePicturePng(const std::filesystem::path& path, const VideoPicture& picture);

}  // namespace rmhost
