#pragma once

// Runs a file scan from the interface thread and, when it takes longer than half a second, shows
// its progress with a Cancel button. The scan keeps the window answering by handing the event
// loop a turn between chunks (other threads may read and unpack meanwhile).

#include "core/extract/FileScan.h"

#include <string>

class QWidget;

namespace harvix {

// Adds the addresses of `path` to `collected`, as CollectFile does with `options`.
// While the box is up, the parent's window takes no input, but it can still be closed: setting
// *cancel (from its close handler, say) stops the scan as Cancel does.
ScanResult CollectWithProgress(QWidget* parent, const std::string& path, UrlCollector& collected,
                               ScanOptions options = {}, const bool* cancel = nullptr);

} // namespace harvix
