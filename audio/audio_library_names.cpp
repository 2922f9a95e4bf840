// SPDX-License-Identifier: LGPL-2.1-or-later
#include "audio/audio_library_names.h"

namespace {

// Each call writes over the terminator left by the one before, as length carries on between calls.
// The longest name, 4 + 8 characters and the terminator, fits the 16 units.
void AppendText(char16_t* out, unsigned& length, const char16_t* text) {
    while (*text != 0) out[length++] = *text++;
    out[length] = 0;
}

}  // namespace

AudioLibraryNames AudioLibraryNamesFor(uint32_t fourcc) {
    char16_t base[5] = {};
    for (unsigned i = 0; i < 4; ++i) {
        // The lowest byte comes first: 0x50434152 gives "RACP".
        const char16_t unit = char16_t((fourcc >> (8 * i)) & 0xFF);
        if (unit == 0) break;
        base[i] = unit;
    }
    const char16_t racp[] = u"RACP";
    bool isRacp = true;
    // The fifth unit compared is the terminator, so only the whole name matches.
    for (unsigned i = 0; i < 5; ++i) isRacp = isRacp && base[i] == racp[i];
    if (isRacp) {
        base[2] = u'A';  // "RAAC"
        base[3] = u'C';
    }

    AudioLibraryNames names{};
    unsigned preferredLength = 0;
    AppendText(names.preferred, preferredLength, base);
    AppendText(names.preferred, preferredLength, u".dll");
    unsigned legacyLength = 0;
    AppendText(names.legacy, legacyLength, base);
    AppendText(names.legacy, legacyLength, u"3260.dll");
    return names;
}
