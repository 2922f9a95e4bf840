// Counts the allocations made through operator new while an AllocationCount lives. The test
// program replaces the global allocation functions, so the plug-in's code linked into it is
// counted as well.
#pragma once

#include <cstddef>

class AllocationCount {
public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    size_t Allocations() const;
};
