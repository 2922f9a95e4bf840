// SPDX-License-Identifier: LGPL-2.1-or-later
// The sample writer interleaves audio super-blocks so that the plug-in's own de-interleaving
// restores them, for even and odd row counts.
#include <gtest/gtest.h>

#include <vector>

#include "audio/subpacket_deinterleave.h"
#include "tools/rmwrite/sample_file.h"

namespace {

// Checks the sample writer's interleaving against the plug-in's reverse step: a super-block of h
// rows, each of n sub-packets of s bytes, goes through both and must come back unchanged. A second
// test holds the writer's index function to a fixed list and to the plug-in's own function.
TEST(SampleWriter, InterleavingIsUndoneByThePlugIn) {
    const struct {
        uint32_t h, n, s;
    } geometries[] = {{6, 4, 129}, {4, 2, 50}, {5, 3, 7}, {3, 1, 20}, {1, 1, 9}, {16, 6, 62}};
    for (const auto& g : geometries) {
        SCOPED_TRACE(testing::Message() << "h " << g.h << " n " << g.n << " s " << g.s);
        std::vector<uint8_t> decodeOrder(size_t(g.h) * g.n * g.s);
        // Adding i / 251 breaks the 256-byte period of i * 7: byte 0 is 0, but byte 256 is 1.
        for (size_t i = 0; i < decodeOrder.size(); ++i) decodeOrder[i] = uint8_t(i * 7 + i / 251);
        const std::vector<uint8_t> received = rmwrite::InterleaveSuperBlock(decodeOrder, g.h, g.n, g.s);
        // A single row has nothing to interleave with, so no change is demanded.
        if (g.h > 1) {
            EXPECT_NE(received, decodeOrder);
        }
        std::vector<uint8_t> restored(received.size());
        DeinterleaveSubPackets(received.data(), restored.data(), int32_t(g.h), int32_t(g.n * g.s), int32_t(g.s));
        EXPECT_EQ(restored, decodeOrder);
    }
}

TEST(SampleWriter, DestinationsMatchTheDocumentedOrder) {
    // h = 4, n = 2: output holds received sub-packets 0, 4, 2, 6, 1, 5, 3, 7.
    std::vector<uint32_t> output(8);
    for (uint32_t k = 0; k < 8; ++k) output[rmwrite::DeinterleavedIndex(k, 4, 2)] = k;
    EXPECT_EQ(output, (std::vector<uint32_t>{0, 4, 2, 6, 1, 5, 3, 7}));
    for (uint32_t k = 0; k < 96; ++k) EXPECT_EQ(rmwrite::DeinterleavedIndex(k, 16, 6), uint32_t(DeinterleavedIndex(int32_t(k), 16, 6)));
}

}  // namespace
