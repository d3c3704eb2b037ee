/*
 * Puts the command's messages on standard error, one line per call. A failure from the core passes
 * through the same path as a plain reason, so both get the same prefix and the same quoting of the
 * file name.
 */
#include "cli/CliMessages.h"

#include <cstdio>

namespace harvix {
namespace {

bool IsControl(unsigned char c)
{
    return c < 0x20 || c == 0x7f;
}

void AppendEscape(std::string& out, unsigned char c)
{
    static constexpr char kLetters[] = "abtnvfr"; // \a (7) to \r (13)
    out += '\\';
    if (c >= '\a' && c <= '\r') {
        out += kLetters[c - '\a'];
        return;
    }
    // Three octal digits, high bits first: 0x1b gives 0, 3, 3 and so \033, and 0x7f gives \177.
    out += static_cast<char>('0' + (c >> 6));
    out += static_cast<char>('0' + ((c >> 3) & 7));
    out += static_cast<char>('0' + (c & 7));
}

} // namespace

std::string QuoteName(std::string_view name)
{
    bool needsQuotes = false;
    for (const char c : name)
        needsQuotes = needsQuotes || IsControl(static_cast<unsigned char>(c));
    if (!needsQuotes)
        return std::string(name);

    // Plain runs go in '...', control bytes in $'...', a quote as \' between them.
    enum class Run
    {
        None,
        Plain,
        Escaped
    };
    Run run = Run::None;
    std::string out;
    // Quotes are written only where the kind of byte changes. For it's followed by a newline: 'it'
    // closes before the quote, \' stands outside any quotes, 's' opens and closes again, then
    // $'\n' follows, giving 'it'\''s'$'\n'.
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        const Run wanted = IsControl(byte) ? Run::Escaped : c == '\'' ? Run::None : Run::Plain;
        if (run != wanted && run != Run::None)
            out += '\'';
        if (run != wanted && wanted == Run::Plain)
            out += '\'';
        if (run != wanted && wanted == Run::Escaped)
            out += "$'";
        run = wanted;
        if (wanted == Run::Escaped)
            AppendEscape(out, byte);
        else if (wanted == Run::None)
            out += "\\'";
        else
            out += c;
    }
    if (run != Run::None)
        out += '\'';
    return out;
}

void ReportFile(std::string_view file, std::string_view reason, bool output)
{
    const std::string shown =
        file == "-" && !output ? std::string("(standard input)") : QuoteName(file);
    // A string_view need not end in NUL, so the reason is printed by its length.
    std::fprintf(stderr, "harvix-cli: %s: %.*s\n", shown.c_str(), static_cast<int>(reason.size()),
                 reason.data());
}

void ReportError(const Error& error, bool output)
{
    ReportFile(error.path, error.Reason(), output);
}

} // namespace harvix
