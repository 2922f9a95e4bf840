// SPDX-License-Identifier: LGPL-2.1-or-later
// One picture as a PNG, converted from studio-range 4:2:0 (BT.601) to RGB.
#pragma once

#include "common/host_records.h"
#include "tools/rmhost/output_file.h"

namespace rmhost {

// Throws HostError when the file cannot be written.
void WritePicturePng(OutputFile& out, const VideoPicture& picture);

}  // namespace rmhost
