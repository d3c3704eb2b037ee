#pragma once

// One Internet shortcut file per item ("<name>.url") in a folder.

#include "core/output/LinkFolderFormat.h"

namespace harvix {

class ShortcutFileFormat final : public LinkFolderFormat
{
public:
    ShortcutFileFormat() : LinkFolderFormat(kShortcutFileWords) {}

protected:
    // Used twice by the base class: for Save, and through DesktopLinkKind for the link put on the
    // desktop.
    const LinkFileFormat& FileFormat() const override { return InternetShortcutFormat(); }
};

} // namespace harvix
