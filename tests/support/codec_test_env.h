// SPDX-License-Identifier: LGPL-2.1-or-later
// What codec tests need of the machine: a private HKEY_CLASSES_ROOT for the test process,
// scratch folders, and stand-in codec libraries placed under the file names the plug-in asks for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "codeclib/platform.h"

namespace testenv {

// Maps HKEY_CLASSES_ROOT of this process to a fresh private key for the object's lifetime, so
// tests can set the codec folder values without touching the machine's registry or each other.
class PrivateClassesRoot {
public:
    PrivateClassesRoot();
    ~PrivateClassesRoot();
    PrivateClassesRoot(const PrivateClassesRoot&) = delete;
    PrivateClassesRoot& operator=(const PrivateClassesRoot&) = delete;

    // Sets the default value of a key under (the private) HKEY_CLASSES_ROOT as a REG_SZ with
    // its terminator.
    void SetFolder(const char16_t* keyPath, const std::u16string& folder);
    // Sets the default value with any type and raw bytes.
    void SetRawValue(const char16_t* keyPath, uint32_t type, const void* data, uint32_t byteSize);
    // Removes the key with its values.
    void RemoveKey(const char16_t* keyPath);

private:
    struct Mapping;  // what each platform keeps for the mapping
    std::unique_ptr<Mapping> mapping_;
};

// A fresh empty folder under the temporary folder, removed with its files at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's full path, ending in a backslash.
    const std::u16string& Path() const { return path_; }
    // Copies a DLL built into the test's own folder (for instance u"video_standin.dll") into this
    // folder as fileName; returns the full path of the copy.
    std::u16string Place(const char16_t* fileName, const char16_t* builtName) const;

private:
    std::u16string path_;
};

// The folder of the running test executable, ending in a backslash.
std::u16string ExeFolder();
// Copies <ExeFolder>/builtName to destinationPath.
void CopyBuiltLibrary(const char16_t* builtName, const std::u16string& destinationPath);
// The module's full file name as UTF-16.
std::u16string ModulePath(platform::Module module);
// True while a module of this name or path is loaded in the process.
bool IsLoaded(const std::u16string& nameOrPath);
// The loaded module of this name or path, or null (no load count is added).
platform::Module LoadedModule(const std::u16string& nameOrPath);
// The plain loader (LoadLibraryW), whose search for a bare name includes the current directory:
// what the codec search must never do.
platform::Module LoadWithPlainSearch(const std::u16string& name);

// A DLL file name of this process's own, "<stem>-<process id>-<n>.dll", so tests running in
// parallel never share a file in the test program's folder or a common folder.
std::u16string UniqueDllName(const char16_t* stem);
// Deletes a file; true when it is gone afterwards.
bool DeleteFileAt(const std::u16string& path);

// A copy of a built DLL in the test program's own folder (where bare names load from) under
// the given file name, deleted at the end.
class ExeFolderCopy {
public:
    ExeFolderCopy(const std::u16string& fileName, const char16_t* builtName);
    ~ExeFolderCopy();
    ExeFolderCopy(const ExeFolderCopy&) = delete;
    ExeFolderCopy& operator=(const ExeFolderCopy&) = delete;

    const std::u16string& Path() const { return path_; }

private:
    std::u16string path_;
};

// A folder at a given full path (ending in a backslash), made for the object's lifetime and
// removed with its files at the end; its parent must exist.
class ScopedFolder {
public:
    explicit ScopedFolder(const std::u16string& path);
    ~ScopedFolder();
    ScopedFolder(const ScopedFolder&) = delete;
    ScopedFolder& operator=(const ScopedFolder&) = delete;

    const std::u16string& Path() const { return path_; }
    // Copies a DLL built into the test's own folder into this folder as fileName; returns the
    // full path of the copy.
    std::u16string Place(const std::u16string& fileName, const char16_t* builtName) const;

private:
    std::u16string path_;
};

// The common codecs folder "<Windows drive>Program Files\Common Files\Real\Codecs\" of the
// Wine prefix, made for the object's lifetime. Test processes holding one are serialised by a
// named mutex, so that none removes the folder under another; at the end the files placed and
// the folders made go again.
class CommonCodecsFolderScope {
public:
    CommonCodecsFolderScope();
    ~CommonCodecsFolderScope();
    CommonCodecsFolderScope(const CommonCodecsFolderScope&) = delete;
    CommonCodecsFolderScope& operator=(const CommonCodecsFolderScope&) = delete;

    const std::u16string& Path() const { return path_; }
    std::u16string Place(const std::u16string& fileName, const char16_t* builtName);

private:
    void* mutex_ = nullptr;
    std::u16string path_;
    std::vector<std::u16string> createdFolders_;  // outermost first
    std::vector<std::u16string> placed_;
};

// Makes a folder the current directory for the object's lifetime.
class CurrentDirectoryScope {
public:
    explicit CurrentDirectoryScope(const std::u16string& folder);
    ~CurrentDirectoryScope();
    CurrentDirectoryScope(const CurrentDirectoryScope&) = delete;
    CurrentDirectoryScope& operator=(const CurrentDirectoryScope&) = delete;

private:
    std::u16string previous_;
};

}  // namespace testenv
