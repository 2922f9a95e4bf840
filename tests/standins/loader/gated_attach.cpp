// SPDX-License-Identifier: LGPL-2.1-or-later
// Attach of gated_standin.dll: says it has entered, then waits at the gate while the loader holds
// its lock for this load. Without the test's events it attaches at once.
#include <windows.h>

#include "tests/standins/loader/loader_gate.h"

namespace {

HANDLE OpenGate(GateEvent which) {
    wchar_t name[64];
    GateEventName(which, name);
    return OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, name);
}

void WaitAtGate() {
    HANDLE entered = OpenGate(GateEvent::Entered);
    HANDLE open = OpenGate(GateEvent::Open);
    if (entered != nullptr && open != nullptr) {
        SetEvent(entered);
        WaitForSingleObject(open, kGateWaitMs);
    }
    if (entered != nullptr) CloseHandle(entered);
    if (open != nullptr) CloseHandle(open);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) WaitAtGate();
    return TRUE;
}
