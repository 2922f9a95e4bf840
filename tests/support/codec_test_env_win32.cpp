// SPDX-License-Identifier: LGPL-2.1-or-later
#include <windows.h>

#include <stdexcept>
#include <string>

#include "platform/win32_handles.h"
#include "platform/win32_text.h"
#include "tests/support/codec_test_env.h"
#include "platform/classes_root_override.h"

namespace testenv {
namespace {

// Gives codec tests on Windows real but disposable surroundings: a private key mapped over
// HKEY_CLASSES_ROOT, temporary folders, copies of built DLLs and a switched current directory. The
// scope classes set these up in their constructors, throwing through Check or CheckStatus on
// failure, and leave the undoing to their destructors. Names made from the process id and a
// counter keep parallel test processes apart, while the shared common codecs folder is guarded by
// a named mutex. A DLL placed by a scope must be unloaded before the scope ends, since Windows
// does not delete a loaded one.
const wchar_t* W(const std::u16string& text) { return Wide(text); }
const wchar_t* W(const char16_t* text) { return Wide(text); }
std::u16string U(const wchar_t* text, size_t length) { return FromWide(text, length); }

// Puts each digit in front of the earlier ones, so 407 grows as 7, 07, 407. The test comes after
// the body so that zero still gives one digit.
std::u16string Number(unsigned long value) {
    std::u16string text;
    do {
        text.insert(text.begin(), char16_t(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    return text;
}

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + " failed, error " + std::to_string(GetLastError()));
}

// Registry calls return their error instead of setting the last error, so the status itself goes
// into the message.
void CheckStatus(LONG status, const char* what) {
    if (status != ERROR_SUCCESS) throw std::runtime_error(std::string(what) + " failed, status " + std::to_string(status));
}

// Deletes the files of a folder (path ending in a backslash), then the folder itself.
void RemoveFolderWithFiles(const std::u16string& path) {
    WIN32_FIND_DATAW found;
    const win32::UniqueFind search(FindFirstFileW(W(path + u"*"), &found));
    if (search) {
        do {
            const std::u16string name = FromWide(found.cFileName);
            // Subfolders, which include the entries "." and "..", are skipped; a real one left
            // inside makes the final RemoveDirectoryW fail, and that goes unreported.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW(W(path + name));
        } while (FindNextFileW(search.get(), &found));
    }
    RemoveDirectoryW(W(path));
}

}  // namespace

struct PrivateClassesRoot::Mapping {
    explicit Mapping(const std::u16string& path) : root(std::wstring(W(path)), false) {}
    ClassesRootOverride root;
};

PrivateClassesRoot::PrivateClassesRoot() {
    static unsigned long counter = 0;
    const std::u16string path = u"Software\\rmvbdec-tests\\" + Number(GetCurrentProcessId()) + u"-" + Number(++counter);
    // A process that died before its teardown left its key behind, and process ids are reused:
    // the key starts empty, whatever an earlier process of this id put there.
    RegDeleteTreeW(HKEY_CURRENT_USER, W(path));
    mapping_ = std::make_unique<Mapping>(path);
    CheckStatus(mapping_->root.Status(), "mapping HKEY_CLASSES_ROOT to a private key");
}

// Defined here because Mapping must be a complete type where its owner destroys it.
PrivateClassesRoot::~PrivateClassesRoot() = default;

void PrivateClassesRoot::SetRawValue(const char16_t* keyPath, uint32_t type, const void* data, uint32_t byteSize) {
    CheckStatus(mapping_->root.SetDefaultValue(W(keyPath), type, data, byteSize), "setting a default value");
}

void PrivateClassesRoot::SetFolder(const char16_t* keyPath, const std::u16string& folder) {
    // REG_SZ data counts bytes and includes the terminating NUL: a folder of 8 units is stored as
    // (8 + 1) * 2 = 18 bytes.
    SetRawValue(keyPath, REG_SZ, folder.c_str(), uint32_t((folder.size() + 1) * sizeof(char16_t)));
}

void PrivateClassesRoot::RemoveKey(const char16_t* keyPath) { mapping_->root.RemoveKey(W(keyPath)); }

TempFolder::TempFolder() {
    static unsigned long counter = 0;
    wchar_t temp[MAX_PATH] = {};
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    // The call gives 0 on failure and the size it needs when the buffer is too small, so both ends
    // are tested.
    Check(length != 0 && length < MAX_PATH, "GetTempPathW");
    // A process that died with its folder still in use may have left one of this name behind
    // (process ids are reused), so the next number is tried.
    for (;;) {
        path_ = U(temp, length) + u"rmvbdec-" + Number(GetCurrentProcessId()) + u"-" + Number(++counter) + u"\\";
        if (CreateDirectoryW(W(path_), nullptr) != 0) break;
        // Only a name already taken leads to another round; any other error would repeat forever,
        // so it throws.
        Check(GetLastError() == ERROR_ALREADY_EXISTS, "CreateDirectoryW");
    }
}

TempFolder::~TempFolder() { RemoveFolderWithFiles(path_); }

std::u16string TempFolder::Place(const char16_t* fileName, const char16_t* builtName) const {
    const std::u16string destination = path_ + fileName;
    CopyBuiltLibrary(builtName, destination);
    return destination;
}

std::u16string ExeFolder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::u16string exe = U(path, length);
    // Keeps the last separator: C:\t\a.exe gives C:\t\, to which a file name can be added
    // directly.
    return exe.substr(0, exe.find_last_of(u"\\/") + 1);
}

void CopyBuiltLibrary(const char16_t* builtName, const std::u16string& destinationPath) {
    // FALSE lets the copy replace a file already at the destination.
    Check(CopyFileW(W(ExeFolder() + builtName), W(destinationPath), FALSE) != 0, "CopyFileW");
}

std::u16string ModulePath(platform::Module module) {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(reinterpret_cast<HMODULE>(module), path, MAX_PATH);
    return U(path, length);
}

// GetModuleHandleW adds no reference, so the result must not be unloaded on its own account.
platform::Module LoadedModule(const std::u16string& nameOrPath) {
    return reinterpret_cast<platform::Module>(GetModuleHandleW(W(nameOrPath)));
}

// Each successful call adds a load that the caller has to balance with an unload.
platform::Module LoadWithPlainSearch(const std::u16string& name) {
    return reinterpret_cast<platform::Module>(LoadLibraryW(W(name)));
}

bool IsLoaded(const std::u16string& nameOrPath) { return LoadedModule(nameOrPath) != nullptr; }

// The loader answers a bare name with a module already loaded under it, so every call yields a new
// name.
std::u16string UniqueDllName(const char16_t* stem) {
    static unsigned long counter = 0;
    return std::u16string(stem) + u"-" + Number(GetCurrentProcessId()) + u"-" + Number(++counter) + u".dll";
}

bool DeleteFileAt(const std::u16string& path) {
    // A file that was never there also counts as deleted; one that is still loaded gives false.
    return DeleteFileW(W(path)) != 0 || GetFileAttributesW(W(path)) == INVALID_FILE_ATTRIBUTES;
}

ExeFolderCopy::ExeFolderCopy(const std::u16string& fileName, const char16_t* builtName)
    : path_(ExeFolder() + fileName) {
    CopyBuiltLibrary(builtName, path_);
}

ExeFolderCopy::~ExeFolderCopy() { DeleteFileAt(path_); }

ScopedFolder::ScopedFolder(const std::u16string& path) : path_(path) {
    // Unlike TempFolder, a folder that already exists is an error, so the destructor never empties
    // one that this object did not create.
    Check(CreateDirectoryW(W(path_), nullptr) != 0, "CreateDirectoryW");
}

ScopedFolder::~ScopedFolder() { RemoveFolderWithFiles(path_); }

std::u16string ScopedFolder::Place(const std::u16string& fileName, const char16_t* builtName) const {
    const std::u16string destination = path_ + fileName;
    CopyBuiltLibrary(builtName, destination);
    return destination;
}

CommonCodecsFolderScope::CommonCodecsFolderScope() {
    // The fixed name makes separate test processes share one mutex; FALSE leaves ownership to be
    // taken by the wait below.
    win32::UniqueKernelHandle mutex(CreateMutexW(nullptr, FALSE, L"rmvbdec-tests-common-codecs-folder"));
    Check(static_cast<bool>(mutex), "CreateMutexW");
    const DWORD waited = WaitForSingleObject(mutex.get(), INFINITE);
    // WAIT_ABANDONED means the previous owner ended without releasing the mutex; ownership has
    // still passed to this thread.
    Check(waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED, "WaitForSingleObject");
    mutex_ = mutex.release();

    wchar_t windows[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    Check(length >= 3 && length < MAX_PATH, "GetWindowsDirectoryW");
    // The first three units are the drive root: C:\Windows gives C:\.
    const std::u16string base = U(windows, 3) + u"Program Files\\Common Files\\";
    // Parent first, because CreateDirectoryW makes only the last folder of a path.
    for (const char16_t* part : {u"Real\\", u"Real\\Codecs\\"}) {
        const std::u16string folder = base + part;
        if (CreateDirectoryW(W(folder), nullptr) != 0) {
            // Only folders made here are recorded, so an existing installation's folders are not
            // removed at teardown.
            createdFolders_.push_back(folder);
        } else {
            Check(GetLastError() == ERROR_ALREADY_EXISTS, "CreateDirectoryW");
        }
    }
    path_ = base + u"Real\\Codecs\\";
}

CommonCodecsFolderScope::~CommonCodecsFolderScope() {
    for (const std::u16string& file : placed_) DeleteFileAt(file);
    // Children go before parents, since RemoveDirectoryW takes only empty folders.
    for (auto it = createdFolders_.rbegin(); it != createdFolders_.rend(); ++it) RemoveDirectoryW(W(*it));
    // Released after the cleanup, so the next process does not meet these files; this must run on
    // the thread that waited.
    ReleaseMutex(static_cast<HANDLE>(mutex_));
    CloseHandle(static_cast<HANDLE>(mutex_));
}

std::u16string CommonCodecsFolderScope::Place(const std::u16string& fileName, const char16_t* builtName) {
    const std::u16string destination = path_ + fileName;
    // Recorded before copying, so that a file left by a failed copy is deleted too.
    placed_.push_back(destination);
    CopyBuiltLibrary(builtName, destination);
    return destination;
}

// The current directory belongs to the whole process, so other threads see the change as well;
// nested scopes must end in reverse order.
CurrentDirectoryScope::CurrentDirectoryScope(const std::u16string& folder) {
    wchar_t current[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, current);
    Check(length != 0 && length < MAX_PATH, "GetCurrentDirectoryW");
    previous_ = U(current, length);
    Check(SetCurrentDirectoryW(W(folder)) != 0, "SetCurrentDirectoryW");
}

CurrentDirectoryScope::~CurrentDirectoryScope() { SetCurrentDirectoryW(W(previous_)); }

}  // namespace testenv
