// SPDX-License-Identifier: LGPL-2.1-or-later
// A simulation of the platform layer for the Linux build that runs the decoders under the
// sanitizers and the fuzzers; it makes no system call of its own. Codec libraries are in-process
// export tables registered by tests under Windows-style paths; the loader counts loads per file
// as the Windows loader does; the registry and the Windows directory are held in memory. Nothing here allocates while a
// library is loaded, looked up or unloaded, so allocation-failure runs see only the decoders'
// own allocations.
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/platform_simulation.h"

namespace platform {
namespace {

constexpr int32_t kErrorFileNotFound = 2;
constexpr int32_t kErrorMoreData = 234;

char16_t Fold(char16_t unit) {
    if (unit >= u'A' && unit <= u'Z') return char16_t(unit - u'A' + u'a');
    if (unit == u'/') return u'\\';
    return unit;
}

// Windows file and key names compare without case, and either separator names a folder.
bool SameName(const char16_t* a, const char16_t* b) {
    while (*a != 0 && *b != 0) {
        if (Fold(*a) != Fold(*b)) return false;
        ++a;
        ++b;
    }
    return *a == *b;
}

std::u16string Folded(const std::u16string& text) {
    std::u16string folded(text);
    for (char16_t& unit : folded) unit = Fold(unit);
    while (!folded.empty() && folded.back() == u'\\') folded.pop_back();
    return folded;
}

const char16_t* BaseName(const char16_t* path) {
    const char16_t* base = path;
    for (const char16_t* p = path; *p != 0; ++p) {
        if (*p == u'\\' || *p == u'/' || *p == u':') base = p + 1;
    }
    return base;
}

bool SamePrefix(const char16_t* text, const char16_t* prefix, size_t units) {
    for (size_t i = 0; i < units; ++i) {
        if (text[i] == 0 || Fold(text[i]) != Fold(prefix[i])) return false;
    }
    return true;
}

bool IsBare(const char16_t* name) { return BaseName(name) == name; }

struct Library {
    std::u16string path;
    std::vector<simulation::Export> exports;
    simulation::ExportResolver resolver = nullptr;
    void* resolverContext = nullptr;
    int32_t loadCount = 0;
    bool registered = true;  // still a file on the simulated disk
};

struct RegistryValue {
    uintptr_t id = 0;
    bool hasDefault = false;
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

struct State {
    std::mutex lock;
    std::list<Library> libraries;             // stable addresses: a Module is a Library*
    std::map<std::u16string, RegistryValue> keys;  // folded key path -> its default value
    uintptr_t nextKeyId = 1;
    std::u16string windowsDirectory = u"C:\\windows";
    std::u16string currentDirectory;
};

State& TheState() {
    static State* state = new State;  // never destroyed: exit handlers may still unload
    return *state;
}

Library* FindFile(State& state, const char16_t* path) {
    for (Library& library : state.libraries) {
        if (library.registered && SameName(library.path.c_str(), path)) return &library;
    }
    return nullptr;
}

Module AsModule(Library* library) { return reinterpret_cast<Module>(library); }

Library* FindLoaded(State& state, Module module) {
    for (Library& library : state.libraries) {
        if (AsModule(&library) == module && library.loadCount > 0) return &library;
    }
    return nullptr;
}

Library* FindLoadedByBaseName(State& state, const char16_t* name) {
    for (Library& library : state.libraries) {
        if (library.loadCount > 0 && SameName(BaseName(library.path.c_str()), name)) return &library;
    }
    return nullptr;
}

Module Load(Library* library) {
    if (library == nullptr) return nullptr;
    ++library->loadCount;
    return AsModule(library);
}

void DropIfGone(State& state, Library* library) {
    if (library->loadCount > 0 || library->registered) return;
    for (auto it = state.libraries.begin(); it != state.libraries.end(); ++it) {
        if (&*it == library) {
            state.libraries.erase(it);
            return;
        }
    }
}

Library* FindByNameOrPath(State& state, const std::u16string& nameOrPath) {
    if (IsBare(nameOrPath.c_str())) return FindLoadedByBaseName(state, nameOrPath.c_str());
    for (Library& library : state.libraries) {
        if (library.loadCount > 0 && SameName(library.path.c_str(), nameOrPath.c_str())) return &library;
    }
    return nullptr;
}

// Makes the key and every key above it, as creating a registry key does.
RegistryValue& MakeKey(State& state, const std::u16string& keyPath) {
    const std::u16string folded = Folded(keyPath);
    for (size_t cut = folded.find(u'\\'); cut != std::u16string::npos; cut = folded.find(u'\\', cut + 1)) {
        RegistryValue& parent = state.keys[folded.substr(0, cut)];
        if (parent.id == 0) parent.id = state.nextKeyId++;
    }
    RegistryValue& value = state.keys[folded];
    if (value.id == 0) value.id = state.nextKeyId++;
    return value;
}

RegistryValue* FindKeyById(State& state, RegistryKey key) {
    for (auto& entry : state.keys) {
        if (entry.second.id == reinterpret_cast<uintptr_t>(key)) return &entry.second;
    }
    return nullptr;
}

// A registered file named `name` directly in `folder`.
Library* FindInFolder(State& state, const std::u16string& folder, const char16_t* name) {
    for (Library& library : state.libraries) {
        const char16_t* path = library.path.c_str();
        const char16_t* base = BaseName(path);
        if (!library.registered || size_t(base - path) != folder.size()) continue;
        if (SameName(base, name) && SamePrefix(path, folder.c_str(), folder.size())) return &library;
    }
    return nullptr;
}

// The loader's search for a bare name: a module of that name already in the process (wherever
// it came from), then the application folder, the system folder and, for the plain search
// only, the current directory.
Library* SearchBareName(State& state, const char16_t* name, bool currentDirectoryToo) {
    if (Library* loaded = FindLoadedByBaseName(state, name)) return loaded;
    for (const std::u16string* folder : {&simulation::ApplicationFolder(), &simulation::SystemFolder()}) {
        if (Library* found = FindInFolder(state, *folder, name)) return found;
    }
    if (currentDirectoryToo && !state.currentDirectory.empty()) return FindInFolder(state, state.currentDirectory, name);
    return nullptr;
}

}  // namespace

Module LoadLibraryFullPath(const char16_t* path) {
    // The safe full-path load refuses a name without a folder, as LoadLibraryExW does.
    if (path == nullptr || IsBare(path)) return nullptr;
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    return Load(FindFile(state, path));
}

Module LoadLibraryBareName(const char16_t* name) {
    if (name == nullptr || !IsBare(name)) return nullptr;
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    return Load(SearchBareName(state, name, false));
}

void UnloadModule(Module module) {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    Library* library = FindLoaded(state, module);
    if (library == nullptr) return;
    --library->loadCount;
    DropIfGone(state, library);
}

void* FindExport(Module module, const char* name) {
    if (name == nullptr) return nullptr;
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    Library* library = FindLoaded(state, module);
    if (library == nullptr) return nullptr;
    for (const simulation::Export& entry : library->exports) {
        if (std::strcmp(entry.name, name) == 0) return entry.function;
    }
    return library->resolver != nullptr ? library->resolver(library->resolverContext, name) : nullptr;
}

uint32_t ModuleFileNameNarrow(Module module, char* buffer, uint32_t capacity) {
    if (buffer == nullptr || capacity == 0) return 0;
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    Library* library = FindLoaded(state, module);
    if (library == nullptr) return 0;
    // As GetModuleFileNameA: cut to capacity - 1 characters and terminated; a cut name gives
    // the capacity as its length.
    const size_t length = library->path.size();
    const size_t copied = length < capacity ? length : capacity - 1;
    for (size_t i = 0; i < copied; ++i) {
        const char16_t unit = library->path[i];
        buffer[i] = unit < 0x80 ? char(unit) : '?';
    }
    buffer[copied] = 0;
    return length < capacity ? uint32_t(length) : capacity;
}

// The simulated disk keeps no short names.
uint32_t ModuleFileNameAnsi(Module module, char* buffer, uint32_t capacity) {
    return ModuleFileNameNarrow(module, buffer, capacity);
}

int32_t OpenClassesRootKey(const char16_t* path, RegistryKey* key) {
    *key = nullptr;
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    // Compared unit by unit so that opening a key allocates nothing.
    for (const auto& entry : state.keys) {
        if (SameName(entry.first.c_str(), path)) {
            *key = reinterpret_cast<RegistryKey>(entry.second.id);
            return 0;
        }
    }
    return kErrorFileNotFound;
}

int32_t QueryDefaultValue(RegistryKey key, uint32_t* type, void* data, uint32_t* byteSize) {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    RegistryValue* value = FindKeyById(state, key);
    if (value == nullptr) return 6;  // ERROR_INVALID_HANDLE
    if (!value->hasDefault) return kErrorFileNotFound;
    const uint32_t size = uint32_t(value->data.size());
    *type = value->type;
    if (data != nullptr && size > *byteSize) {
        *byteSize = size;
        return kErrorMoreData;
    }
    if (data != nullptr && size != 0) std::memcpy(data, value->data.data(), size);
    *byteSize = size;
    return 0;
}

void CloseKey(RegistryKey) {}

// One lock stands for every lock word: the plug-in has a single lock.
static std::mutex& SimulatedLock() {
    static std::mutex lock;
    return lock;
}

void AcquireLock(LockWord&) { SimulatedLock().lock(); }

void ReleaseLock(LockWord&) { SimulatedLock().unlock(); }

// The simulated process is a native one, never under WOW64.
bool Wow64CommonFiles(char16_t*, uint32_t, uint32_t& length) {
    length = 0;
    return false;
}

uint32_t WindowsDirectory(char16_t* buffer, uint32_t capacity) {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    const std::u16string& directory = state.windowsDirectory;
    if (directory.empty()) return 0;
    // As GetWindowsDirectoryW: when the text and its NUL do not fit, the size needed, nothing written.
    if (directory.size() + 1 > capacity) return uint32_t(directory.size() + 1);
    std::memcpy(buffer, directory.data(), directory.size() * sizeof(char16_t));
    buffer[directory.size()] = 0;
    return uint32_t(directory.size());
}

namespace simulation {

// Made before any test runs, so that a simulated load allocates nothing (allocation-failure
// runs see only the plug-in's own allocations).
const std::u16string kApplicationFolder = u"C:\\rmvbdec-tests\\";
const std::u16string kSystemFolder = u"C:\\windows\\system32\\";

const std::u16string& ApplicationFolder() { return kApplicationFolder; }

const std::u16string& SystemFolder() { return kSystemFolder; }

void RegisterLibrary(const std::u16string& path, const std::vector<Export>& exports) {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    if (Library* existing = FindFile(state, path.c_str())) {
        existing->exports = exports;
        existing->resolver = nullptr;
        return;
    }
    Library library;
    library.path = path;
    library.exports = exports;
    state.libraries.push_back(std::move(library));
}

void RegisterLibrary(const std::u16string& path, ExportResolver resolver, void* context) {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    Library* library = FindFile(state, path.c_str());
    if (library == nullptr) {
        state.libraries.emplace_back();
        library = &state.libraries.back();
        library->path = path;
    }
    library->exports.clear();
    library->resolver = resolver;
    library->resolverContext = context;
}

std::u16string RegisterApplicationLibrary(const std::u16string& fileName, const std::vector<Export>& exports) {
    const std::u16string path = ApplicationFolder() + fileName;
    RegisterLibrary(path, exports);
    return path;
}

void UnregisterLibrary(const std::u16string& path) {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    if (Library* library = FindFile(state, path.c_str())) {
        library->registered = false;
        DropIfGone(state, library);
    }
}

int32_t LoadCount(const std::u16string& nameOrPath) {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    Library* library = FindByNameOrPath(state, nameOrPath);
    return library == nullptr ? 0 : library->loadCount;
}

Module LoadedModule(const std::u16string& nameOrPath) {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    return AsModule(FindByNameOrPath(state, nameOrPath));
}

Module LoadWithPlainSearch(const char16_t* name) {
    if (name == nullptr) return nullptr;
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    // LoadLibraryW's own search for a bare name, the current directory included.
    if (IsBare(name)) return Load(SearchBareName(state, name, true));
    return Load(FindFile(state, name));
}

int32_t TotalLoadCount() {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    int32_t total = 0;
    for (const Library& library : state.libraries) total += library.loadCount;
    return total;
}

void SetDefaultValue(const std::u16string& keyPath, uint32_t type, const void* data, uint32_t byteSize) {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    RegistryValue& value = MakeKey(state, keyPath);
    value.hasDefault = true;
    value.type = type;
    const auto* bytes = static_cast<const uint8_t*>(data);
    value.data.assign(bytes, bytes + byteSize);
}

void CreateKey(const std::u16string& keyPath) {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    MakeKey(state, keyPath);
}

void RemoveKey(const std::u16string& keyPath) {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    const std::u16string folded = Folded(keyPath);
    for (auto it = state.keys.begin(); it != state.keys.end();) {
        const std::u16string& name = it->first;
        const bool inside = name == folded || (name.size() > folded.size() && name.compare(0, folded.size(), folded) == 0 &&
                                               name[folded.size()] == u'\\');
        it = inside ? state.keys.erase(it) : std::next(it);
    }
}

void SetCurrentDirectory(const std::u16string& folder) {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    state.currentDirectory = folder;
}

std::u16string CurrentDirectory() {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.currentDirectory;
}

void SetWindowsDirectory(const std::u16string& directory) {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    state.windowsDirectory = directory;
}

int32_t Reset() {
    State& state = TheState();
    std::lock_guard<std::mutex> guard(state.lock);
    int32_t stillLoaded = 0;
    for (const Library& library : state.libraries) stillLoaded += library.loadCount;
    state.libraries.clear();
    state.keys.clear();
    state.windowsDirectory = u"C:\\windows";
    state.currentDirectory.clear();
    return stillLoaded;
}

}  // namespace simulation
}  // namespace platform
