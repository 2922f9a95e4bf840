// SPDX-License-Identifier: LGPL-2.1-or-later
// The nothrow storage: what each form holds after a growth that succeeds and after one the heap
// refuses.
#include <gtest/gtest.h>

#include <cstdint>

#include "common/nothrow_storage.h"
#include "tests/support/allocation_hook.h"

namespace {

TEST(PodBuffer, GrowthKeepsTheElementsAndARefusalChangesNothing) {
    PodBuffer<uint32_t> buffer;
    for (uint32_t i = 0; i < 40; ++i) ASSERT_TRUE(buffer.PushBack(i * 3));  // past the first two capacities
    ASSERT_EQ(buffer.size(), 40u);
    for (uint32_t i = 0; i < 40; ++i) EXPECT_EQ(buffer[i], i * 3) << i;

    const uint32_t* before = buffer.data();
    {
        testalloc::Window refuse = testalloc::Window::RefusingAll();
        EXPECT_FALSE(buffer.Resize(1000));
        EXPECT_FALSE(buffer.Reserve(1000));
        for (uint32_t i = 40; i < 64; ++i) ASSERT_TRUE(buffer.PushBack(i * 3)) << i;  // within the room held
        EXPECT_FALSE(buffer.PushBack(0));
    }
    EXPECT_EQ(buffer.data(), before);
    ASSERT_EQ(buffer.size(), 64u);
    for (uint32_t i = 0; i < 64; ++i) EXPECT_EQ(buffer[i], i * 3) << i;

    // Resizing down keeps the storage; growing back within it allocates nothing.
    ASSERT_TRUE(buffer.Resize(2));
    testalloc::Window none = testalloc::Window::RefusingAll();
    EXPECT_TRUE(buffer.Resize(64));
    EXPECT_EQ(buffer[63], 63u * 3);
}

TEST(ByteBuffer, RoomIsAlignedAndKeptUntilALargerRequest) {
    ByteBuffer buffer;
    for (const size_t count : {size_t(1), size_t(63), size_t(64), size_t(1000), size_t(4097)}) {
        ASSERT_TRUE(buffer.Reserve(count)) << count;
        ASSERT_NE(buffer.data(), nullptr);
#if !defined(RMVB_EXACT_BUFFERS)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.data()) % 64, 0u) << count;
#endif
        buffer.data()[count - 1] = 0x5A;  // the last byte is the caller's
    }
    uint8_t* const held = buffer.data();
    {
        testalloc::Window refuse = testalloc::Window::RefusingAll();
        EXPECT_TRUE(buffer.Reserve(4097));
        EXPECT_EQ(buffer.data(), held);
        EXPECT_FALSE(buffer.Reserve(4098));
    }
    EXPECT_EQ(buffer.data(), nullptr);  // a refused growth leaves it empty, not stale
#if !defined(RMVB_EXACT_BUFFERS)
    EXPECT_FALSE(buffer.Reserve(SIZE_MAX));  // the alignment room would wrap around
#endif
}

// The bytes handed out lie inside the one allocation made, whatever alignment the heap gave:
// buffers kept side by side get addresses of every alignment.
TEST(ByteBuffer, BytesLieInsideTheirAllocation) {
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
    }
}

TEST(SizedBytes, CarriesItsCountAndIsEmptyAfterARefusal) {
    SizedBytes bytes;
    EXPECT_FALSE(bytes);
    ASSERT_TRUE(bytes.Allocate(48));
    EXPECT_TRUE(bytes);
    EXPECT_EQ(bytes.size(), 48u);
    bytes[47] = 1;
    {
        testalloc::Window refuse = testalloc::Window::RefusingAll();
        EXPECT_FALSE(bytes.Allocate(16));
    }
    EXPECT_FALSE(bytes);
    EXPECT_EQ(bytes.size(), 0u);
    EXPECT_EQ(bytes.data(), nullptr);
    ASSERT_TRUE(bytes.Allocate(0));
    EXPECT_EQ(bytes.size(), 0u);
    bytes.Reset();
    EXPECT_FALSE(bytes);
}

TEST(MakeOwned, NullWhenTheHeapRefuses) {
    {
        testalloc::Window refuse = testalloc::Window::RefusingAll();
        EXPECT_EQ(MakeOwned<uint64_t>(7), nullptr);
        EXPECT_EQ(AllocateArray<uint8_t>(16), nullptr);
    }
    const auto value = MakeOwned<uint64_t>(7);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, 7u);
}

}  // namespace
