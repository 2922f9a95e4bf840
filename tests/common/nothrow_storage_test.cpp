// The aligned byte buffer: the bytes it hands out lie inside the one allocation it made and, in
// the shipped build, start on a cache-line boundary, whatever alignment the heap gave.
#include <gtest/gtest.h>

#include <cstdint>

#include "common/nothrow_storage.h"
#include "tests/support/allocation_hook.h"

namespace {

TEST(ByteBuffer, BytesLieInsideTheirAllocation) {
    // Buffers kept alive side by side, so the heap hands out addresses of every alignment.
    constexpr size_t kBuffers = 96;
    ByteBuffer buffers[kBuffers];
    for (size_t i = 0; i < kBuffers; ++i) {
        const size_t count = 1 + 5 * i;
        testalloc::Window window;
        ASSERT_TRUE(buffers[i].Reserve(count));
        window.Close();
        ASSERT_EQ(window.Recorded(), 1u);
        const auto* start = static_cast<const uint8_t*>(window.At(0).address);
        SCOPED_TRACE(testing::Message() << count << " bytes at " << static_cast<const void*>(start));
        EXPECT_GE(buffers[i].data(), start);
        EXPECT_LE(buffers[i].data() + count, start + window.At(0).size);
#if !defined(RMVB_EXACT_BUFFERS)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffers[i].data()) % 64, 0u);
#endif
    }
}

}  // namespace
