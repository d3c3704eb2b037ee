#pragma once

// Runs a file scan on the interface thread and, when it takes longer than half a second, shows
// its progress with a Cancel button. The scan keeps the window answering by handing the event
// loop a turn between chunks.

#include "extract/FileScan.h"

#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace harvix {

ScanResult ScanWithProgress(QWidget* parent, const std::string& path,
                            const std::function<void(std::string_view)>& sink);

} // namespace harvix
