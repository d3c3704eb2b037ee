#pragma once

// What every writer is handed: the items, fetched one at a time so that a long list is never
// copied, and a way to follow and stop a save of many files; and what it tells back.

#include "core/platform/Error.h"

#include <cstddef>
#include <functional>
#include <string>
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

// How a save ended, and how far it got.
struct SaveStatus
{
    enum class State
    {
        Done,      // everything was written
        Skipped,   // the target is not usable and the format writes nothing, without a word
        Cancelled, // the progress callback stopped it between two files
        Failed     // `error` says which file and why; what was written before it stays
    };
    State state = State::Done;
    std::size_t saved = 0; // items saved, in order (an item the target holds already counts)
    std::size_t added = 0; // of them, new in the target, where a format tells them apart
    // Of them, where a format tells: already in the target and so not written again, and
    // written under another name than their own because theirs was taken (the first such name
    // in `renamedAs`, as "URL 1 (2).url").
    std::size_t present = 0;
    std::size_t renamed = 0;
    std::string renamedAs;
    Error error; // for Failed

    bool Ok() const { return state == State::Done; }
    // The failure in the core's words, "" for any other end: for tests and logs.
    std::string Message() const { return state == State::Failed ? error.Message() : ""; }
};

} // namespace harvix
