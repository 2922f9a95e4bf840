// SPDX-License-Identifier: LGPL-2.1-or-later
// A call on a thread of its own that a test waits for only so long, so that a deadlock under the
// loader's lock fails the test instead of stopping the run. (Wine tests only.) A thread starts and
// ends under the loader's lock (its attach and detach notifications), so a call that is to run
// while another thread is in a DllMain is started before, told to go by an event, and seen to
// return by an event of its own.
#pragma once

#include <windows.h>

#include <cstdio>
#include <functional>
#include <utility>

#include "platform/win32_handles.h"

namespace testenv {

class BoundedCall {
public:
    explicit BoundedCall(std::function<void()> body) : body_(std::move(body)) {
        returned_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (returned_) thread_.reset(CreateThread(nullptr, 0, &BoundedCall::Run, this, 0, nullptr));
    }
    // Waits for the call: only a call that finished, or one that never started, may be left.
    ~BoundedCall() {
        if (thread_) WaitForSingleObject(thread_.get(), INFINITE);
    }
    BoundedCall(const BoundedCall&) = delete;
    BoundedCall& operator=(const BoundedCall&) = delete;

    bool Started() const { return bool(thread_); }
    // True when the call has returned, waiting up to ms for it.
    bool Finished(DWORD ms) const { return thread_ && WaitForSingleObject(returned_.get(), ms) == WAIT_OBJECT_0; }

private:
    static DWORD WINAPI Run(void* self) {
        BoundedCall& call = *static_cast<BoundedCall*>(self);
        call.body_();
        SetEvent(call.returned_.get());
        return 0;
    }

    std::function<void()> body_;
    win32::UniqueKernelHandle returned_;
    win32::UniqueKernelHandle thread_;
};

// Ends the process with a message: what a hung call left behind (a thread stuck in the loader)
// cannot be cleaned up, and the process could not even exit normally.
[[noreturn]] inline void AbandonHungProcess(const char* what) {
    std::fprintf(stderr, "hung: %s; the process is ended\n", what);
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    for (;;) Sleep(INFINITE);
}

}  // namespace testenv
