#pragma once

// One desktop link file per item ("<name>.desktop", the Desktop Entry type Link) in a folder:
// what a Linux file manager opens in the browser.

#include "core/output/DesktopLink.h"
#include "core/output/LinkFolderFormat.h"

namespace harvix {

class DesktopLinkFormat final : public LinkFolderFormat
{
public:
    DesktopLinkFormat() : LinkFolderFormat(kDesktopLinkWords) {}

protected:
    const LinkFileFormat& FileFormat() const override { return DesktopEntryFormat(); }
};

} // namespace harvix
