// SPDX-License-Identifier: LGPL-2.1-or-later
// Owners for the platform layer's handles: a loaded module and an open registry key.
#pragma once

#include "codeclib/platform.h"
#include "common/unique_handle.h"

namespace platform {

struct ModuleTraits {
    using Handle = Module;
    static Handle Empty() { return nullptr; }
    static void Close(Handle module) { UnloadModule(module); }
};

struct RegistryKeyTraits {
    using Handle = RegistryKey;
    static Handle Empty() { return nullptr; }
    static void Close(Handle key) { CloseKey(key); }
};

using UniqueModule = UniqueHandle<ModuleTraits>;
using UniqueRegistryKey = UniqueHandle<RegistryKeyTraits>;

}  // namespace platform
