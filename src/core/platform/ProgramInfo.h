#pragma once

// The program's name, version and licence, as both executables and the About box state them.

#include <string>
#include <string_view>

namespace harvix {

// What a program's command line asks it to do.
enum class CommandAction
{
    Run,
    Help,
    Version,
    Fail // the message is already on standard error
};

inline constexpr std::string_view kCopyrightLine = "Copyright (C) 2026 The Harvix developers.";

// What --version prints, in the form GNU tools use: "PROGRAM (Harvix) VERSION", the copyright,
// the licence and the warranty lines.
std::string VersionText(std::string_view program);

// Writes the answer to --help or --version on standard output. Returns the exit status: 0, or
// 2 with "PROGRAM: write error: reason" on standard error when it could not all be written
// (a full disk). A reader that went away early (| head -1) is no failure.
int AnswerOnStandardOutput(std::string_view text, std::string_view program);

} // namespace harvix
