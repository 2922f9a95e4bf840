// SPDX-License-Identifier: LGPL-2.1-or-later
// The cache's lock is never held while the loader runs a library's DllMain: a use given back
// and a shared use taken on one thread go through while another thread's library is still in
// its DllMain (which waits at a gate the test opens only afterwards).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "codeclib/codec_library.h"
#include "codeclib/codec_library_cache.h"
#include "platform/win32_handles.h"
#include "tests/standins/loader/loader_gate.h"
#include "tests/support/bounded_call.h"
#include "tests/support/codec_test_env.h"

namespace {

win32::UniqueKernelHandle MakeGate(GateEvent which) {
    wchar_t name[64];
    GateEventName(which, name);
    return win32::UniqueKernelHandle(CreateEventW(nullptr, TRUE, FALSE, name));
}

TEST(LoaderLock, UsesComeAndGoWhileAnotherLibraryIsInItsDllMain) {
    testenv::PrivateClassesRoot root;
    const std::u16string sharedName = testenv::UniqueDllName(u"llshared");
    const std::u16string gatedName = testenv::UniqueDllName(u"llgated");
    const testenv::ExeFolderCopy shared(sharedName, u"generic_standin_a.dll");
    const testenv::ExeFolderCopy gated(gatedName, u"gated_standin.dll");
    // Two uses of one bare-name entry: giving one back calls no loader function.
    platform::Module first = LoadCodecLibrary(sharedName.c_str(), u"none.dll");
    platform::Module second = LoadCodecLibrary(sharedName.c_str(), u"none.dll");
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(second, first);

    const win32::UniqueKernelHandle entered = MakeGate(GateEvent::Entered);
    const win32::UniqueKernelHandle open = MakeGate(GateEvent::Open);
    ASSERT_TRUE(entered && open);
    const win32::UniqueKernelHandle ready(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const win32::UniqueKernelHandle go(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(entered && open && ready && go);
    platform::Module gatedModule = nullptr;
    platform::Module again = nullptr;
    bool stalled = false;
    {
        // Running before the load begins: a thread's start (its attach notifications) waits for
        // any DllMain in progress.
        const testenv::BoundedCall other([&] {
            SetEvent(ready.get());
            WaitForSingleObject(go.get(), kGateWaitMs);
            ReleaseCodecLibrary(second);
            again = LoadCodecLibrary(sharedName.c_str(), u"none.dll");
            ReleaseCodecLibrary(again);
        });
        ASSERT_TRUE(other.Started());
        ASSERT_EQ(WaitForSingleObject(ready.get(), kGateWaitMs), WAIT_OBJECT_0);
        const testenv::BoundedCall loading([&] { gatedModule = LoadCodecLibrary(gatedName.c_str(), u"none.dll"); });
        ASSERT_TRUE(loading.Started());
        const bool attached = WaitForSingleObject(entered.get(), kGateWaitMs) == WAIT_OBJECT_0;
        SetEvent(go.get());
        stalled = !other.Finished(kGateWaitMs / 2);
        EXPECT_TRUE(attached) << "the gated library never attached";
        EXPECT_FALSE(loading.Finished(0)) << "the gate opened by itself: nothing was shown";
        SetEvent(open.get());
        ASSERT_TRUE(other.Finished(kGateWaitMs));
    }
    EXPECT_EQ(again, first);
    EXPECT_FALSE(stalled) << "a use of another library waited for a DllMain";
    ASSERT_NE(gatedModule, nullptr);
    ReleaseCodecLibrary(gatedModule);
    ReleaseCodecLibrary(first);
    EXPECT_FALSE(testenv::IsLoaded(gatedName));
    EXPECT_FALSE(testenv::IsLoaded(sharedName));
    EXPECT_TRUE(TheCodecLibraryCache().Entries().empty());
}

}  // namespace
