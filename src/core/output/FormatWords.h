#pragma once

// The words of an output format: what the window's Output Style menu, its file dialogs, the
// settings file and harvix-cli's options call it. They are data, one descriptor per format
// (FormatWords.cpp), so that a format class keeps to bytes and targets. The texts the window
// shows (status bar name, menu text, file filter) are marked there for lupdate in the context
// "OutputFormat"; the window translates them, harvix-cli prints its words as they are.

#include <string_view>

namespace harvix {

struct FormatWords
{
    // The format's id, which the status bar shows, e.g. "ShortCutFile".
    std::string_view id;
    // harvix-cli's option that writes this format, without its dashes ("shortcuts"), the name
    // of its value in --help ("DIR"), and its --help text, each "\n" starting a line under the
    // first.
    std::string_view option;
    std::string_view valueName;
    std::string_view help;
    // The Output Style menu entry: its text (with its "&" mnemonic) and the object name it
    // carries, so that a test or a reader finds it.
    std::string_view menuText;
    std::string_view objectName;
    // The key in the settings file's [Output] section that keeps the last valid target.
    std::string_view settingsKey;
    // The file dialog's filter for a file target, as "Text File (*.txt)"; "" for a folder.
    std::string_view fileFilter;
    // What the window tells after a save: "%1" stands for the number of addresses saved, "%2"
    // for the folder or the file's name (OutputFormat::CompletionSubject).
    std::string_view completion;
};

// The context the window's translations of these words are found under.
inline constexpr const char* kFormatWordsContext = "OutputFormat";

extern const FormatWords kShortcutFileWords;
extern const FormatWords kTextFileWords;
extern const FormatWords kDesktopLinkWords;
extern const FormatWords kBookmarkWords;

} // namespace harvix
