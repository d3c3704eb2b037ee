/*
 * Defines the byte-at-a-time set and picks the set to scan with from a table of those built in. A
 * name from the environment is looked up there first; failing that, the table is walked from its
 * end until a set reports that the processor supports it.
 */
#include "core/scan/ScanKernel.h"

#include "core/scan/Kernels.h"
#include "core/scan/ScalarScan.h"

#include <array>
#include <cstdlib>

namespace harvix {
namespace kernels {
namespace {

bool Always()
{
    return true;
}

} // namespace

const ScanKernel kGeneric{"generic",
                          Always,
                          scalar::FindMark,
                          scalar::FindMarkThenCount<scalar::FindMark, scalar::CountLineEnds>,
                          scalar::UrlEnd,
                          scalar::FullUrlEnd,
                          scalar::LineEnd,
                          scalar::LineOrNulEnd,
                          scalar::CountLineEnds};

} // namespace kernels

namespace {

// Choose walks this backwards, so a wider set must stand after every narrower one.
constexpr std::array kAll = {
    &kernels::kGeneric,
#if defined(__x86_64__)
    &kernels::kSse2,
    &kernels::kAvx2,
    &kernels::kAvx512,
#endif
};

const ScanKernel& Choose()
{
    if (const char* wanted = std::getenv("HARVIX_SCAN_KERNEL")) {
        if (const ScanKernel* kernel = SupportedScanKernel(wanted))
            return *kernel;
    }
    for (auto it = kAll.rbegin(); it != kAll.rend(); ++it) {
        if ((*it)->supported())
            return **it;
    }
    return kernels::kGeneric;
}

} // namespace

std::span<const ScanKernel* const> ScanKernels()
{
    return kAll;
}

const ScanKernel& ActiveScanKernel()
{
    // Initialised once, even with several threads calling; later changes to the environment have
    // no effect.
    static const ScanKernel& chosen = Choose();
    return chosen;
}

const ScanKernel* SupportedScanKernel(std::string_view name)
{
    for (const ScanKernel* kernel : kAll) {
        if (kernel->name == name)
            return kernel->supported() ? kernel : nullptr;
    }
    return nullptr;
}

} // namespace harvix
