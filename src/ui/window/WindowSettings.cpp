#include "ui/window/WindowSettings.h"

#include "core/output/OutputFormat.h"
#include "core/settings/IniSettings.h"
#include "ui/common/DisplayText.h"

#include <algorithm>
#include <cstdlib>

namespace harvix {

QRect PlaceFrame(const SavedFrame& saved, const QList<QRect>& screens, QSize minimum)
{
    using Wide = long long; // the sums of two ints below cannot overflow in it
    const Wide left = saved.left;
    const Wide top = saved.top;
    // The screen the frame overlaps most, else the primary.
    QRect screen = screens.isEmpty() ? QRect(0, 0, 1024, 768) : screens.constFirst();
    Wide best = 0;
    for (const QRect& candidate : screens) {
        const Wide across =
            std::min<Wide>(left + saved.width, Wide(candidate.left()) + candidate.width()) -
            std::max<Wide>(left, candidate.left());
        const Wide down =
            std::min<Wide>(top + saved.height, Wide(candidate.top()) + candidate.height()) -
            std::max<Wide>(top, candidate.top());
        if (across > 0 && down > 0 && across * down > best) {
            best = across * down;
            screen = candidate;
        }
    }
    const int width = int(
        std::clamp<Wide>(saved.width, std::min(minimum.width(), screen.width()), screen.width()));
    const int height = int(std::clamp<Wide>(
        saved.height, std::min(minimum.height(), screen.height()), screen.height()));
    const int x =
        int(std::clamp<Wide>(left, screen.left(), Wide(screen.left()) + screen.width() - width));
    const int y =
        int(std::clamp<Wide>(top, screen.top(), Wide(screen.top()) + screen.height() - height));
    return {x, y, width, height};
}

SavedFrame FrameToStore(const SavedFrame& saved, const QRect& placed, const QRect& now)
{
    // At a scale, the window manager's frame comes back rounded by a pixel or so.
    constexpr int kRounding = 2;
    const auto near = [](int a, int b) { return std::abs(a - b) <= kRounding; };
    if (near(now.left(), placed.left()) && near(now.top(), placed.top()) &&
        near(now.right(), placed.right()) && near(now.bottom(), placed.bottom()))
        return saved;
    return {now.left(), now.top(), now.width(), now.height()};
}

WindowSettings ReadWindowSettings(const std::string& path, const QFont& baseFont)
{
    const IniSettings ini(path);
    WindowSettings settings;
    QFont font = baseFont;
    settings.fontCharset = ini.ReadInteger("Font", "Charset", 0);
    font.setFamily(ToDisplay(ini.ReadText("Font", "Name", "Courier New")));
    const int size = ini.ReadInteger("Font", "Size", 11);
    if (size > 0)
        font.setPointSize(size);
    settings.saved.width = ini.ReadInteger("Form", "Width", 600);
    settings.saved.height = ini.ReadInteger("Form", "Height", 400);
    settings.saved.left = ini.ReadInteger("Form", "Left", 50);
    settings.saved.top = ini.ReadInteger("Form", "Top", 50);
    const std::string style = ini.ReadText("Font", "Style", "");
    if (style == "Bold") {
        font.setBold(true);
    } else if (style == "Italic") {
        font.setItalic(true);
    } else if (style == "BoldItalic") {
        font.setBold(true);
        font.setItalic(true);
    }
    settings.font = font;
    settings.https = ini.ReadInteger("Extract", "Https", 0) != 0;
    settings.fullUrls = ini.ReadInteger("Extract", "FullUrls", 0) != 0;
    settings.cleanUrls = ini.ReadInteger("Extract", "CleanUrls", 0) != 0;
    settings.everyAddress = ini.ReadInteger("Extract", "EveryAddress", 0) != 0;
    settings.binaryAsText = ini.ReadInteger("Extract", "BinaryAsText", 0) != 0;
    settings.countAndOrigin = ini.ReadInteger("Extract", "CountAndOrigin", 0) != 0;
    return settings;
}

std::string ReadSavedTarget(const std::string& path, const OutputFormat& format)
{
    const std::string target =
        IniSettings(path).ReadText("Output", std::string(format.SettingsKey()), "");
    return format.TargetValid(target) ? target : std::string();
}

void StyleTargets::Keep(const OutputFormat& format, std::string target)
{
    for (auto& [known, text] : m_targets) {
        if (known == &format) {
            text = std::move(target);
            return;
        }
    }
    m_targets.emplace_back(&format, std::move(target));
}

std::string StyleTargets::For(const std::string& path, const OutputFormat& format) const
{
    for (const auto& [known, text] : m_targets) {
        if (known == &format && format.TargetValid(text))
            return text;
    }
    return ReadSavedTarget(path, format);
}

Expected<void> WriteWindowSettings(const std::string& path, const WindowSettings& settings)
{
    IniSettings ini(path);
    const SavedFrame& frame = settings.frame;
    const QFont& font = settings.font;
    std::string styleName;
    if (font.bold() && !font.italic())
        styleName = "Bold";
    else if (font.italic() && !font.bold())
        styleName = "Italic";
    else if (font.bold() && font.italic())
        styleName = "BoldItalic";

    // Values are written in order; the first that fails is reported and the rest are not
    // written, so the user can fix the cause and close again.
    Expected<void> written = ini.WriteInteger("Form", "Width", frame.width);
    if (written)
        written = ini.WriteInteger("Form", "Height", frame.height);
    if (written)
        written = ini.WriteInteger("Form", "Left", frame.left);
    if (written)
        written = ini.WriteInteger("Form", "Top", frame.top);
    if (written)
        written = ini.WriteText("Font", "Name", ToBytes(font.family()));
    if (written)
        written = ini.WriteInteger("Font", "Size", font.pointSize());
    if (written)
        written = ini.WriteInteger("Font", "Charset", settings.fontCharset);
    // A regular font (or one with underline or strike-out only) is written as an empty style,
    // which reads back as regular; left out, an old "Bold" would come back on the next start.
    if (written)
        written = ini.WriteText("Font", "Style", styleName);
    // A style's key is written only once it was used with a target it can take.
    for (const auto& [format, target] : settings.targets) {
        if (written && format->TargetValid(target))
            written = ini.WriteText("Output", std::string(format->SettingsKey()), target);
    }
    // Written only once they were switched on, so the file of a user who never did stays as
    // it was.
    for (const auto& [key, on] :
         {std::pair{"Https", settings.https}, std::pair{"FullUrls", settings.fullUrls},
          std::pair{"CleanUrls", settings.cleanUrls},
          std::pair{"EveryAddress", settings.everyAddress},
          std::pair{"BinaryAsText", settings.binaryAsText},
          std::pair{"CountAndOrigin", settings.countAndOrigin}}) {
        if (written && on != (ini.ReadInteger("Extract", key, 0) != 0))
            written = ini.WriteInteger("Extract", key, on ? 1 : 0);
    }
    return written;
}

} // namespace harvix
