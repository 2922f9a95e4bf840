// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rmhost/interrupt_cleanup.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace rmhost {
namespace {

// The handler runs on a thread of its own while the run goes on: the list is guarded.
struct InterruptList {
    SRWLOCK lock = SRWLOCK_INIT;
    std::vector<std::wstring> paths;
    bool handlerInstalled = false;
};

InterruptList& List() {
    static InterruptList list;
    return list;
}

class ListLock {
public:
    ListLock() { AcquireSRWLockExclusive(&List().lock); }
    ~ListLock() { ReleaseSRWLockExclusive(&List().lock); }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;
};

// The status a process ended by Ctrl-C has on Windows (STATUS_CONTROL_C_EXIT).
constexpr UINT kInterruptedStatus = 0xC000013A;

BOOL WINAPI OnConsoleEvent(DWORD /*event*/) {
    RemoveInterruptedFiles();
    // Ended here, with the status Windows gives such a process, whatever the main thread does.
    ExitProcess(kInterruptedStatus);
}

}  // namespace

void RemoveOnInterrupt(const std::wstring& path) {
    const ListLock lock;
    if (!List().handlerInstalled) List().handlerInstalled = SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
    List().paths.push_back(path);
}

void KeepOnInterrupt(const std::wstring& path) {
    const ListLock lock;
    std::vector<std::wstring>& paths = List().paths;
    paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
}

void RemoveInterruptedFiles() {
    const ListLock lock;
    for (const std::wstring& path : List().paths) DeleteFileW(path.c_str());
    List().paths.clear();
}

bool MoveIntoPlace(const std::wstring& path, const std::wstring& target) {
    const ListLock lock;
    std::vector<std::wstring>& paths = List().paths;
    const auto listed = std::find(paths.begin(), paths.end(), path);
    if (listed == paths.end()) {
        SetLastError(ERROR_OPERATION_ABORTED);
        return false;
    }
    if (!MoveFileExW(path.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return false;
    paths.erase(listed);
    return true;
}

}  // namespace rmhost
