// SPDX-License-Identifier: LGPL-2.1-or-later
// The gate of gated_standin.dll: two named events of the test process. On attach the library
// sets "entered" and waits (at most kGateWaitMs) until the test sets "open".
#pragma once

#include <windows.h>

#include <cwchar>

constexpr DWORD kGateWaitMs = 30000;

enum class GateEvent { Entered, Open };

// The event's name for this process: rmvb-loader-gate-<entered|open>-<process id>.
inline void GateEventName(GateEvent which, wchar_t (&name)[64]) {
    std::swprintf(name, 64, L"rmvb-loader-gate-%ls-%lu", which == GateEvent::Entered ? L"entered" : L"open",
                  static_cast<unsigned long>(GetCurrentProcessId()));
}
