#pragma once

// A vector for arrays of a million elements and more (the lists' items): how their memory is
// taken and first touched is decided here, and measured in bench/README.md. Today: 2 MiB pages
// (HugePages.h), where fresh memory costs one page fault a huge page instead of 512.

#include "core/platform/HugePages.h"

#include <vector>

namespace harvix {

template <typename T> using LargeVector = std::vector<T, HugePageAllocator<T>>;

} // namespace harvix
