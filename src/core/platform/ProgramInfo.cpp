/*
 * Builds the version text and prints such answers, taking the exit status from the state of the
 * stream after a flush.
 */
#include "core/platform/ProgramInfo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace harvix {

std::string VersionText(std::string_view program)
{
    std::string text(program);
    text += " (Harvix) " HARVIX_VERSION "\n";
    text += kCopyrightLine;
    text += "\n"
            "License MIT: <https://opensource.org/licenses/MIT>.\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n";
    return text;
}

int AnswerOnStandardOutput(std::string_view text, std::string_view program)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    // fwrite may merely fill the buffer, so a full disk can show first at fflush; ferror catches
    // what failed before it.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    const int error = errno;
    if (error == EPIPE)
        return 0;
    // A string_view need not end in a null byte, hence the explicit length.
    std::fprintf(stderr, "%.*s: write error: %s\n", static_cast<int>(program.size()),
                 program.data(), std::strerror(error));
    return 2;
}

} // namespace harvix
