// SPDX-License-Identifier: LGPL-2.1-or-later
// The global allocation functions of a DLL built without C++ exceptions: the plug-in, and the
// stand-in and sample codec libraries that hosts and tests load and unload like it.
//
// Linked statically, the compiler's exception runtime sets up process-wide state at every load
// of the DLL that FreeLibrary never gives back (the unwinder's frame registry keeps a semaphore,
// the emergency exception pool its heap block, the POSIX thread layer a TLS slot), so a host
// that loads and unloads the plug-in per file runs out of TLS slots and grows without bound. The
// DLL's code throws nothing and allocates only with new (std::nothrow); defining those forms
// here keeps the library's versions, which call the throwing one inside a try block, and with
// them the whole exception runtime, out of the DLL. The throwing forms are deliberately not
// defined: a use would bring the runtime back, and the DLL table check refuses that.
#include <cstdlib>
#include <new>

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size != 0 ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size != 0 ? size : 1); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
