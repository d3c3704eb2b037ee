#pragma once

#include <string>

namespace harvix {

// True for an installed copy: the executable in a prefix's bin/ with that prefix's
// share/harvix/ beside it (`cmake --install`, the Debian package). Such a copy keeps no
// settings beside itself and starts browsing at the user's home folder.
bool IsInstalledProgramFolder(const std::string& exeFolder);

// Where HX.ini lives: in the executable's folder when the program may write there and it is
// not an installed copy; else in the user's configuration folder, created when missing. The
// executable's folder counts only when the folder itself is writable: the file is replaced by
// renaming a new one over it, so a writable HX.ini in a read-only folder could not be saved.
// Folders may be given with or without a trailing "/"; an empty user folder keeps the file in
// the executable's folder.
std::string ChooseSettingsPath(const std::string& exeFolder, const std::string& userConfigFolder);

} // namespace harvix
