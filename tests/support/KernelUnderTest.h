#pragma once

// The scanner's tests run once for each kernel (HARVIX_SCAN_KERNEL, set by CTest): one that
// this processor cannot run is skipped with a message rather than replaced by another.

#include "core/scan/ScanKernel.h"

#include <QtTest>
#include <cstdlib>
#include <string_view>

#define HARVIX_SKIP_UNLESS_KERNEL_RUNS()                                                           \
    do {                                                                                           \
        const char* wanted = std::getenv("HARVIX_SCAN_KERNEL");                                    \
        if (wanted != nullptr && harvix::ActiveScanKernel().name != std::string_view(wanted))      \
            QSKIP(qPrintable(QStringLiteral("this processor lacks the %1 kernel").arg(wanted)));   \
    } while (false)
