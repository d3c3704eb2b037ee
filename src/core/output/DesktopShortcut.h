#pragma once

// File > Create: one link named by the user in the desktop folder.

#include "core/platform/Expected.h"

#include <string>

namespace harvix {

class LinkFileFormat;

// Writes "<desktopFolder>/<name><extension>" for `url` in `format` (an Internet shortcut unless
// said otherwise), creating the folder and those above it when missing; a name that is taken
// gets " (2)" ..., as on Save, so no file already there is replaced. Nothing when `name` or
// `url` is empty. The error names the file or folder and the reason; a name holding "/" is
// refused rather than written elsewhere. The value is the path written when the name was taken
// and another was used, else "".
Expected<std::string> CreateDesktopShortcut(const std::string& desktopFolder,
                                            const std::string& name, const std::string& url);
Expected<std::string> CreateDesktopShortcut(const std::string& desktopFolder,
                                            const std::string& name, const std::string& url,
                                            const LinkFileFormat& format);

} // namespace harvix
