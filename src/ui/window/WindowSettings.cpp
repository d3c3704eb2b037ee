#include "ui/window/WindowSettings.h"

#include "core/output/OutputFormat.h"
#include "core/settings/IniSettings.h"
#include "ui/common/DisplayText.h"

#include <algorithm>

namespace harvix {

QRect PlaceFrame(const SavedFrame& saved, const QList<QRect>& screens, QSize minimum, int grip)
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
    const Wide reach = std::min(grip, width);
    const int x = int(std::clamp<Wide>(left, Wide(screen.left()) + reach - width,
                                       Wide(screen.left()) + screen.width() - reach));
    const int y = int(std::clamp<Wide>(
        top, screen.top(), Wide(screen.top()) + screen.height() - std::min(grip, height)));
    return {x, y, width, height};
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
    settings.countAndOrigin = ini.ReadInteger("Extract", "CountAndOrigin", 0) != 0;
    return settings;
}

std::string ReadSavedTarget(const std::string& path, const OutputFormat& format)
{
    const std::string target =
        IniSettings(path).ReadText("Output", std::string(format.SettingsKey()), "");
    return format.TargetValid(target) ? target : std::string();
}

std::string WriteWindowSettings(const std::string& path, const WindowSettings& settings,
                                const OutputFormat& format)
{
    IniSettings ini(path);
    const QRect& frame = settings.frame;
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
    std::string error = ini.WriteInteger("Form", "Width", frame.width());
    if (error.empty())
        error = ini.WriteInteger("Form", "Height", frame.height());
    if (error.empty())
        error = ini.WriteInteger("Form", "Left", frame.left());
    if (error.empty())
        error = ini.WriteInteger("Form", "Top", frame.top());
    if (error.empty())
        error = ini.WriteText("Font", "Name", ToBytes(font.family()));
    if (error.empty())
        error = ini.WriteInteger("Font", "Size", font.pointSize());
    if (error.empty())
        error = ini.WriteInteger("Font", "Charset", settings.fontCharset);
    // A regular font (or one with underline or strike-out only) is written as an empty style,
    // which reads back as regular; left out, an old "Bold" would come back on the next start.
    if (error.empty())
        error = ini.WriteText("Font", "Style", styleName);
    if (error.empty() && format.TargetValid(settings.target))
        error = ini.WriteText("Output", std::string(format.SettingsKey()), settings.target);
    // Written only once they were switched on, so the file of a user who never did stays as
    // it was.
    for (const auto& [key, on] :
         {std::pair{"Https", settings.https}, std::pair{"FullUrls", settings.fullUrls},
          std::pair{"CleanUrls", settings.cleanUrls},
          std::pair{"CountAndOrigin", settings.countAndOrigin}}) {
        if (error.empty() && on != (ini.ReadInteger("Extract", key, 0) != 0))
            error = ini.WriteInteger("Extract", key, on ? 1 : 0);
    }
    return error;
}

} // namespace harvix
