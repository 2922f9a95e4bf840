// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rvenc/slice_header.h"

#include "tools/rvenc/format_tables.h"

namespace rvenc {
namespace {

int TypeBits(PictureType t) { return t == PictureType::I ? 0 : t == PictureType::P ? 2 : 3; }

int MacroblockCount(const SliceHeader& h) { return ((h.width + 15) >> 4) * ((h.height + 15) >> 4); }

}  // namespace

// A positive table entry is a size itself; a negative one points at a pair of sizes, so -8 would
// mean slots 8 and 9, picked by one more bit.
void WriteDimension(BitWriter& out, int value, bool height) {
    const FormatTables& t = Tables();
    const int* table = height ? t.rv40Heights : t.rv40Widths;
    for (int i = 0; i < 8; ++i) {
        if (table[i] > 0 && table[i] == value) {
            out.Put(uint32_t(i), 3);
            return;
        }
        if (table[i] < 0)
            for (int bit = 0; bit < 2; ++bit)
                if (table[bit - table[i]] == value && value) {
                    out.Put(uint32_t(i), 3);
                    out.Put(uint32_t(bit), 1);
                    return;
                }
    }
    // The escape: width index 7; height index 7 and then 1 (its second choice is the escape).
    out.Put(7, 3);
    if (height) out.Put(1, 1);
    // A byte of 255 means another follows: 1280 / 4 = 320 is sent as 255, 65, and 1020 / 4 = 255
    // as 255, 0. Division by 4 drops any remainder.
    for (int left = value / 4;; left -= 255) {
        out.Put(uint32_t(left >= 255 ? 255 : left), 8);
        if (left < 255) break;
    }
}

void WriteSliceHeader(BitWriter& out, const SliceHeader& h) {
    const uint32_t pts = uint32_t(h.timeMs) & 0x1FFF;
    if (h.rv40) {
        out.Put(0, 1);
        out.Put(uint32_t(TypeBits(h.type)), 2);
        out.Put(uint32_t(h.quant), 5);
        out.Put(0, 2);
        out.Put(0, 2);  // code set modifier
        out.Put(0, 1);
        out.Put(pts, 13);
        if (h.type != PictureType::I) out.PutBit(!h.sizeChanged);
        if (h.type == PictureType::I || h.sizeChanged) {
            WriteDimension(out, h.width, false);
            WriteDimension(out, h.height, true);
        }
        out.Put(uint32_t(h.start), StartFieldBits(MacroblockCount(h)));
        return;
    }
    out.Put(0, 3);
    out.Put(uint32_t(TypeBits(h.type)), 2);
    out.Put(0, 1);
    out.Put(uint32_t(h.quant), 5);
    out.Put(0, 1);
    out.Put(pts, 13);
    // The field must hold 0 to listedSizes: 5 listed sizes need 3 bits, and an empty list still
    // takes 1.
    int sizeBits = 1;
    while ((h.listedSizes >> sizeBits) > 0) ++sizeBits;  // log2(count) + 1
    out.Put(uint32_t(h.sizeIndex), sizeBits);
    out.Put(uint32_t(h.start), StartFieldBits(MacroblockCount(h)));
    out.Put(0, 1);
}

}  // namespace rvenc
