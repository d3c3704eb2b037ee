#pragma once

// The sets the selection chooses from; each is defined in a file of its own, built with the
// instructions it needs, and only on processors that may have them.

#include "core/scan/ScanKernel.h"

namespace harvix::kernels {

extern const ScanKernel kGeneric;
#if defined(__x86_64__)
extern const ScanKernel kSse2;
extern const ScanKernel kAvx2;
extern const ScanKernel kAvx512;
#endif

} // namespace harvix::kernels
