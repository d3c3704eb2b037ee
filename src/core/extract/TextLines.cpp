/*
 * Cuts text held in memory into lines without copying it, so the bytes must outlive the returned
 * views. SplitLines first drops everything from the first NUL on, then scans for line ends.
 */
#include "core/extract/TextLines.h"

namespace harvix {

std::string_view TextBeforeNul(std::string_view bytes)
{
    const std::size_t nul = bytes.find('\0');
    return nul == std::string_view::npos ? bytes : bytes.substr(0, nul);
}

std::vector<std::string_view> SplitLines(std::string_view bytes)
{
    const std::string_view text = TextBeforeNul(bytes);
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Text ending in a line end adds no empty last line, but empty lines between others are kept.
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
        // Skips the LF of a CR LF pair, which would otherwise count as an extra empty line.
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    return lines;
}

} // namespace harvix
