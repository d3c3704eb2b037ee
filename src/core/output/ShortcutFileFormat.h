/*
 * Supplies the names, texts and link format for saving Internet shortcuts, while LinkFolderFormat
 * does the target checks and the saving.
 */
#pragma once

// One Internet shortcut file per item ("<name>.url") in a folder.

#include "core/output/LinkFolderFormat.h"

namespace harvix {

class ShortcutFileFormat final : public LinkFolderFormat
{
public:
    std::string_view Name() const override { return "ShortCutFile"; }
    std::string_view MenuText() const override { return "&ShortCutFile "; }
    std::string_view MenuObjectName() const override { return "opsShortCut"; }
    // Differs from the "LinkPath" of DesktopLinkFormat, so each style remembers its own folder.
    std::string_view SettingsKey() const override { return "Path"; }
    std::string_view CliOption() const override { return "shortcuts"; }
    std::string_view CliHelp() const override
    {
        return "write the addresses as Internet shortcut files\n"
               "\"URL 1.url\", \"URL 2.url\", ... into the folder DIR\n"
               "instead of printing them";
    }

protected:
    // Used twice by the base class: for Save, and through DesktopLinkKind for the link put on the
    // desktop.
    const LinkFileFormat& FileFormat() const override { return InternetShortcutFormat(); }
};

} // namespace harvix
