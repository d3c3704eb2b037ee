#pragma once

// The program's name, version and licence, as both executables and the About box state them.

#include <string>
#include <string_view>

namespace harvix {

inline constexpr std::string_view kCopyrightLine = "Copyright (C) 2026 The Harvix developers.";

// What --version prints, in the form GNU tools use: "PROGRAM (Harvix) VERSION", the copyright,
// the licence and the warranty lines.
std::string VersionText(std::string_view program);

} // namespace harvix
