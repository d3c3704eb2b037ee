#pragma once

#include <string>

namespace harvix {

// Where HX.ini lives: in the executable's folder when the program may write there, else (an
// installed copy) in the user's configuration folder, which is created when missing. The
// executable's folder counts only when the folder itself is writable: the file is replaced by
// renaming a new one over it, so a writable HX.ini in a read-only folder could not be saved.
// Folders may be given with or without a trailing "/"; an empty user folder keeps the file in
// the executable's folder.
std::string ChooseSettingsPath(const std::string& exeFolder, const std::string& userConfigFolder);

} // namespace harvix
