#pragma once

// What every writer is handed: the items, fetched one at a time so that a long list is never
// copied, and a way to follow and stop a save of many files.

#include <cstddef>
#include <functional>
#include <string_view>

namespace harvix {

// One item to save; the views stay valid for the call that fetched it.
struct OutputItem
{
    std::string_view name; // empty when the format's items carry no name
    std::string_view url;
};

// Called before each file of a save that writes one file per item, with the number saved so
// far; false stops the save there.
using SaveProgress = std::function<bool(std::size_t saved)>;

} // namespace harvix
