#pragma once

// File > Create: one Internet shortcut named by the user in the desktop folder.

#include <string>

namespace harvix {

// Writes "<desktopFolder>/<name>.url" for `url`; a name that is taken gets " (2)" ..., as on
// Save, so no file already there is replaced. Nothing when
// `name` or `url` is empty. "" on success (or nothing to do), else the message naming the file
// and the reason; a name holding "/" is refused rather than written elsewhere.
std::string CreateDesktopShortcut(const std::string& desktopFolder, const std::string& name,
                                  const std::string& url);

} // namespace harvix
