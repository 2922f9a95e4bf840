// SPDX-License-Identifier: LGPL-2.1-or-later
// The codec test environment of the Linux build. The registry root is the platform layer's
// in-memory map; folders are Windows-style paths that exist only in that layer; placing a
// stand-in opens a private copy of its shared object in-process (a copy per placement, so each
// placed file has its own state as a separately loaded DLL has) and registers it under the
// placed path. The loader's counts are those the platform layer keeps.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/platform_simulation.h"
#include "tests/support/codec_test_env.h"

namespace testenv {
namespace {

std::u16string Number(unsigned long value) {
    std::u16string text;
    do {
        text.insert(text.begin(), char16_t(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    return text;
}

std::string Narrow(const std::u16string& text) {
    std::string narrow;
    for (char16_t unit : text) narrow.push_back(unit < 0x80 ? char(unit) : '_');
    return narrow;
}

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The folder of the running executable on the real disk, where the stand-ins' shared objects are built.
std::string RealExeFolder() {
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0) throw std::runtime_error("readlink /proc/self/exe failed");
    std::string exe(path, size_t(length));
    return exe.substr(0, exe.find_last_of('/') + 1);
}

// "video_standin.dll" is built as video_standin.so beside the test.
std::string BuiltObject(const char16_t* builtName) {
    std::string name = Narrow(builtName);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return RealExeFolder() + name + ".so";
}

void CopyFile(const std::string& from, const std::string& to) {
    FILE* in = std::fopen(from.c_str(), "rb");
    if (in == nullptr) throw std::runtime_error("stand-in not built for this platform: " + from);
    FILE* out = std::fopen(to.c_str(), "wb");
    if (out == nullptr) {
        std::fclose(in);
        throw std::runtime_error("cannot write " + to);
    }
    char block[65536];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof(block), in)) > 0) std::fwrite(block, 1, got, out);
    std::fclose(in);
    if (std::fclose(out) != 0) throw std::runtime_error("cannot write " + to);
}

void* ResolveExport(void* handle, const char* name) { return dlsym(handle, name); }

struct Placement {
    std::u16string path;  // where the platform layer finds it
    std::string realFile;
    void* handle;
};

// Placed copies by the folder they were placed in (the fake path of a TempFolder or another folder).
std::map<std::u16string, std::vector<Placement>>& Placements() {
    static auto* placements = new std::map<std::u16string, std::vector<Placement>>;
    return *placements;
}

// Real scratch folders behind each TempFolder's path.
std::map<std::u16string, std::string>& RealFolders() {
    static auto* folders = new std::map<std::u16string, std::string>;
    return *folders;
}

std::string MakeRealFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/rmvbdec-standins-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

std::u16string FolderOf(const std::u16string& path) { return path.substr(0, path.find_last_of(u"\\/") + 1); }

void Unplace(Placement& placement) {
    platform::simulation::UnregisterLibrary(placement.path);
    // A copy still loaded (a test that leaked a use) stays mapped so nothing calls into freed code.
    if (platform::simulation::LoadCount(placement.path) == 0) dlclose(placement.handle);
    if (!placement.realFile.empty()) unlink(placement.realFile.c_str());
}

// Removes the copies placed in a folder and the real scratch folder behind it.
void RemoveFolder(const std::u16string& folder) {
    auto& placements = Placements();
    auto placed = placements.find(folder);
    if (placed != placements.end()) {
        for (Placement& placement : placed->second) Unplace(placement);
        placements.erase(placed);
    }
    auto real = RealFolders().find(folder);
    if (real != RealFolders().end()) {
        rmdir(real->second.c_str());
        RealFolders().erase(real);
    }
}

}  // namespace

// The in-memory root belongs to this process alone: nothing is mapped.
struct PrivateClassesRoot::Mapping {};

PrivateClassesRoot::PrivateClassesRoot() {
    // It starts empty for every user.
    platform::simulation::RemoveKey(u"Software");
    platform::simulation::RemoveKey(u"Helix");
}

PrivateClassesRoot::~PrivateClassesRoot() {
    platform::simulation::RemoveKey(u"Software");
    platform::simulation::RemoveKey(u"Helix");
}

void PrivateClassesRoot::SetRawValue(const char16_t* keyPath, uint32_t type, const void* data, uint32_t byteSize) {
    platform::simulation::SetDefaultValue(keyPath, type, data, byteSize);
}

void PrivateClassesRoot::SetFolder(const char16_t* keyPath, const std::u16string& folder) {
    SetRawValue(keyPath, platform::kRegSz, folder.c_str(), uint32_t((folder.size() + 1) * sizeof(char16_t)));
}

void PrivateClassesRoot::RemoveKey(const char16_t* keyPath) { platform::simulation::RemoveKey(keyPath); }

TempFolder::TempFolder() {
    static unsigned long counter = 0;
    path_ = u"C:\\temp\\rmvbdec-" + Number(static_cast<unsigned long>(getpid())) + u"-" + Number(++counter) + u"\\";
    RealFolders()[path_] = MakeRealFolder();
}

TempFolder::~TempFolder() { RemoveFolder(path_); }

std::u16string TempFolder::Place(const char16_t* fileName, const char16_t* builtName) const {
    const std::u16string destination = path_ + fileName;
    CopyBuiltLibrary(builtName, destination);
    return destination;
}

std::u16string ExeFolder() { return platform::simulation::ApplicationFolder(); }

void CopyBuiltLibrary(const char16_t* builtName, const std::u16string& destinationPath) {
    static unsigned long counter = 0;
    const std::u16string folder = FolderOf(destinationPath);
    auto real = RealFolders().find(folder);
    const bool scratch = real == RealFolders().end();
    const std::string realFolder = scratch ? MakeRealFolder() : real->second;
    const std::string realFile = realFolder + "/" + std::to_string(++counter) + "-" +
                                 Narrow(destinationPath.substr(folder.size())) + ".so";
    CopyFile(BuiltObject(builtName), realFile);
    void* handle = dlopen(realFile.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) throw std::runtime_error(std::string("dlopen failed: ") + dlerror());
    if (scratch) {
        // Placed outside a TempFolder (the application folder): kept for the process's life.
        unlink(realFile.c_str());
        rmdir(realFolder.c_str());
    }
    platform::simulation::RegisterLibrary(destinationPath, ResolveExport, handle);
    Placements()[folder].push_back(Placement{destinationPath, scratch ? std::string() : realFile, handle});
}

std::u16string ModulePath(platform::Module module) {
    char path[1024] = {};
    const uint32_t length = platform::ModuleFileNameNarrow(module, path, sizeof(path));
    return Widen(std::string(path, length < sizeof(path) ? length : 0));
}

platform::Module LoadedModule(const std::u16string& nameOrPath) { return platform::simulation::LoadedModule(nameOrPath); }

platform::Module LoadWithPlainSearch(const std::u16string& name) { return platform::simulation::LoadWithPlainSearch(name.c_str()); }

bool IsLoaded(const std::u16string& nameOrPath) { return platform::simulation::LoadCount(nameOrPath) > 0; }

std::u16string UniqueDllName(const char16_t* stem) {
    static unsigned long counter = 0;
    return std::u16string(stem) + u"-" + Number(static_cast<unsigned long>(getpid())) + u"-" + Number(++counter) + u".dll";
}

bool DeleteFileAt(const std::u16string& path) {
    auto placed = Placements().find(FolderOf(path));
    if (placed != Placements().end()) {
        auto& list = placed->second;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->path == path) {
                Unplace(*it);
                list.erase(it);
                break;
            }
        }
    }
    platform::simulation::UnregisterLibrary(path);
    return true;
}

ExeFolderCopy::ExeFolderCopy(const std::u16string& fileName, const char16_t* builtName) : path_(ExeFolder() + fileName) {
    CopyBuiltLibrary(builtName, path_);
}

ExeFolderCopy::~ExeFolderCopy() { DeleteFileAt(path_); }

ScopedFolder::ScopedFolder(const std::u16string& path) : path_(path) { RealFolders()[path_] = MakeRealFolder(); }

ScopedFolder::~ScopedFolder() { RemoveFolder(path_); }

std::u16string ScopedFolder::Place(const std::u16string& fileName, const char16_t* builtName) const {
    const std::u16string destination = path_ + fileName;
    CopyBuiltLibrary(builtName, destination);
    return destination;
}

// The in-memory platform belongs to this process alone, so no other process can share the folder.
CommonCodecsFolderScope::CommonCodecsFolderScope() {
    char16_t windows[520] = {};
    const uint32_t length = platform::WindowsDirectory(windows, 520);
    if (length == 0 || length >= 520) throw std::runtime_error("no Windows directory");
    path_ = std::u16string(windows, length < 3 ? length : 3) + u"Program Files\\Common Files\\Real\\Codecs\\";
    (void)mutex_;
    RealFolders()[path_] = MakeRealFolder();
}

CommonCodecsFolderScope::~CommonCodecsFolderScope() { RemoveFolder(path_); }

std::u16string CommonCodecsFolderScope::Place(const std::u16string& fileName, const char16_t* builtName) {
    const std::u16string destination = path_ + fileName;
    CopyBuiltLibrary(builtName, destination);
    placed_.push_back(destination);
    return destination;
}

CurrentDirectoryScope::CurrentDirectoryScope(const std::u16string& folder)
    : previous_(platform::simulation::CurrentDirectory()) {
    platform::simulation::SetCurrentDirectory(folder);
}

CurrentDirectoryScope::~CurrentDirectoryScope() { platform::simulation::SetCurrentDirectory(previous_); }

}  // namespace testenv
