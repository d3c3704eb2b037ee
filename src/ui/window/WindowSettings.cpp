#include "ui/window/WindowSettings.h"

#include "core/output/OutputFormat.h"
#include "core/settings/IniSettings.h"
#include "ui/common/DisplayText.h"

#include <algorithm>
#include <cstdlib>

namespace harvix {
namespace {

constexpr std::string_view kMissing = "\x01";

bool Has(const IniSettings& ini, std::string_view section, std::string_view key)
{
    return ini.ReadText(section, key, kMissing) != kMissing;
}

std::string RecentKey(std::size_t n)
{
    return "File" + std::to_string(n + 1);
}

std::vector<std::string> ReadRecent(const IniSettings& ini)
{
    std::vector<std::string> recent;
    for (std::size_t n = 0; n < kRecentFiles; ++n) {
        std::string path = ini.ReadText("Recent", RecentKey(n), "");
        if (!path.empty() && std::find(recent.begin(), recent.end(), path) == recent.end())
            recent.push_back(std::move(path));
    }
    return recent;
}

std::string StyleName(const QFont& font)
{
    if (font.bold() && !font.italic())
        return "Bold";
    if (font.italic() && !font.bold())
        return "Italic";
    if (font.bold() && font.italic())
        return "BoldItalic";
    return {};
}

} // namespace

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

namespace {

// A value of HX.ini within [low, high], else the default: a hand-edited or damaged number is
// not used as it is (a font of 2147483647 points, a height of -2147483648), and is not written
// back either when the window closes unchanged.
int ReadWithin(const IniSettings& ini, std::string_view section, std::string_view key, int def,
               int low, int high)
{
    const int value = ini.ReadInteger(section, key, def);
    return value >= low && value <= high ? value : def;
}

// Window systems keep sizes and places within 16 bits; a font larger than this fills the
// screen with a few letters.
constexpr int kLargestFrame = 32767;
constexpr int kFarthestPlace = 32767;
constexpr int kLargestFontSize = 400;

} // namespace

WindowSettings ReadWindowSettings(const std::string& path, const QFont& baseFont)
{
    const IniSettings ini(path);
    WindowSettings settings;
    QFont font = baseFont;
    settings.fontCharset = ini.ReadInteger("Font", "Charset", 0);
    font.setFamily(ToDisplay(ini.ReadText("Font", "Name", "Courier New")));
    font.setPointSize(ReadWithin(ini, "Font", "Size", 11, 1, kLargestFontSize));
    settings.saved.width = ReadWithin(ini, "Form", "Width", 600, 1, kLargestFrame);
    settings.saved.height = ReadWithin(ini, "Form", "Height", 400, 1, kLargestFrame);
    settings.saved.left = ReadWithin(ini, "Form", "Left", 50, -kFarthestPlace, kFarthestPlace);
    settings.saved.top = ReadWithin(ini, "Form", "Top", 50, -kFarthestPlace, kFarthestPlace);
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
    settings.hostsPanel = ini.ReadInteger("Extract", "HostsPanel", 0) != 0;
    settings.foundSort = ini.ReadText("Extract", "FoundSort", "");
    settings.recent = ReadRecent(ini);
    for (const OutputFormat* format : OutputFormats())
        settings.targets.emplace_back(
            format, ini.ReadText("Output", std::string(format->SettingsKey()), ""));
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

Expected<void> WriteWindowSettings(const std::string& path, const WindowSettings& settings,
                                   const WindowSettings* asRead)
{
    IniSettings ini(path);
    Expected<void> written;
    // Values are written in order; the first that fails is reported and the rest are not
    // written, so the user can fix the cause and close again.
    const auto write = [&](const char* section, std::string_view key, const std::string& value,
                           bool changed) {
        if (written && (changed || !Has(ini, section, key)))
            written = ini.WriteText(section, key, value);
    };
    const auto writeInteger = [&](const char* section, std::string_view key, int value,
                                  bool changed) {
        if (written && (changed || !Has(ini, section, key)))
            written = ini.WriteInteger(section, key, value);
    };
    const SavedFrame& frame = settings.frame;
    const SavedFrame* before = asRead ? &asRead->saved : nullptr;
    writeInteger("Form", "Width", frame.width, !before || before->width != frame.width);
    writeInteger("Form", "Height", frame.height, !before || before->height != frame.height);
    writeInteger("Form", "Left", frame.left, !before || before->left != frame.left);
    writeInteger("Form", "Top", frame.top, !before || before->top != frame.top);
    const QFont& font = settings.font;
    const QFont* oldFont = asRead ? &asRead->font : nullptr;
    write("Font", "Name", ToBytes(font.family()), !oldFont || oldFont->family() != font.family());
    writeInteger("Font", "Size", font.pointSize(),
                 !oldFont || oldFont->pointSize() != font.pointSize());
    writeInteger("Font", "Charset", settings.fontCharset,
                 !asRead || asRead->fontCharset != settings.fontCharset);
    // A regular font (or one with underline or strike-out only) is written as an empty style,
    // which reads back as regular; left out, an old "Bold" would come back on the next start.
    write("Font", "Style", StyleName(font), !oldFont || StyleName(*oldFont) != StyleName(font));
    // A style's key is written only once it was used with a target it can take.
    for (const auto& [format, target] : settings.targets) {
        if (!format->TargetValid(target))
            continue;
        bool changed = true;
        if (asRead) {
            for (const auto& [known, old] : asRead->targets) {
                if (known == format)
                    changed = old != target;
            }
        }
        write("Output", format->SettingsKey(), target, changed);
    }
    // Written only once they were switched on, so the file of a user who never did stays as
    // it was.
    const auto flag = [&](const char* section, const char* key, bool on, bool wasOn) {
        const bool changed = asRead ? on != wasOn : true;
        if (written && changed && on != (ini.ReadInteger(section, key, 0) != 0))
            written = ini.WriteInteger(section, key, on ? 1 : 0);
    };
    const WindowSettings none;
    const WindowSettings& old = asRead ? *asRead : none;
    flag("Extract", "Https", settings.https, old.https);
    flag("Extract", "FullUrls", settings.fullUrls, old.fullUrls);
    flag("Extract", "CleanUrls", settings.cleanUrls, old.cleanUrls);
    flag("Extract", "EveryAddress", settings.everyAddress, old.everyAddress);
    flag("Extract", "BinaryAsText", settings.binaryAsText, old.binaryAsText);
    flag("Extract", "CountAndOrigin", settings.countAndOrigin, old.countAndOrigin);
    flag("Extract", "HostsPanel", settings.hostsPanel, old.hostsPanel);
    // The same for the sort: a user who never sorted finds no key for it.
    if (written && (!asRead || settings.foundSort != old.foundSort) &&
        settings.foundSort != ini.ReadText("Extract", "FoundSort", ""))
        written = ini.WriteText("Extract", "FoundSort", settings.foundSort);
    // What this window opened goes in front of the list as the file has it now.
    if (!settings.recentOpened.empty()) {
        std::vector<std::string> recent;
        for (const std::vector<std::string>& part : {settings.recentOpened, ReadRecent(ini)}) {
            for (const std::string& entry : part) {
                if (recent.size() < kRecentFiles &&
                    std::find(recent.begin(), recent.end(), entry) == recent.end())
                    recent.push_back(entry);
            }
        }
        for (std::size_t n = 0; n < recent.size(); ++n)
            write("Recent", RecentKey(n), recent[n], true);
    }
    return written;
}

} // namespace harvix
