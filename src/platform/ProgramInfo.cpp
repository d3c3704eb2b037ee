/*
 * Builds the version text by appending to the program name; HARVIX_VERSION must be a string
 * literal, because it is joined to its neighbours at compile time.
 */
#include "platform/ProgramInfo.h"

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

} // namespace harvix
