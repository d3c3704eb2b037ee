#pragma once

// One desktop link file per item ("<name>.desktop", the Desktop Entry type Link) in a folder:
// what a Linux file manager opens in the browser.

#include "core/output/DesktopLink.h"
#include "core/output/LinkFolderFormat.h"

namespace harvix {

class DesktopLinkFormat final : public LinkFolderFormat
{
public:
    std::string_view Name() const override { return "Desktop Link"; }
    std::string_view MenuText() const override { return "Desktop &Link"; }
    std::string_view MenuObjectName() const override { return "opsDesktopLink"; }
    std::string_view SettingsKey() const override { return "LinkPath"; }
    std::string_view CliOption() const override { return "desktop-links"; }
    std::string_view CliHelp() const override
    {
        return "write the addresses as desktop link files\n"
               "\"URL 1.desktop\", ... into the folder DIR, which\n"
               "file managers open in the browser";
    }

protected:
    const LinkFileFormat& FileFormat() const override { return DesktopEntryFormat(); }
};

} // namespace harvix
