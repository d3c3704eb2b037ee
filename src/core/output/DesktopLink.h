#pragma once

// Desktop link files: the freedesktop Desktop Entry of type Link, which file managers such as
// Dolphin, Thunar, Nemo and Caja open in the browser. One file per item, "<caption>.desktop":
//
//   [Desktop Entry]
//   Type=Link
//   Name=<caption>
//   URL=<address>
//   Icon=text-html
//
// with LF line ends and values escaped as the format requires.

#include "core/output/ShortcutWriter.h"

#include <string>
#include <string_view>

namespace harvix {

// The format for SaveLinkFiles. A caption must be valid UTF-8 without control characters; an
// address must be free of control characters. Either is reported, never altered, except that
// bytes outside ASCII in an address are percent-encoded, as a browser sends them.
const LinkFileFormat& DesktopEntryFormat();

// `text` as the value of a key: "\" doubled, a space at either end written as "\s".
std::string EscapeDesktopValue(std::string_view text);

} // namespace harvix
