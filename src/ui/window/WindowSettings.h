#pragma once

// What HX.ini keeps of the window: read at start, written when the window closes.

#include "core/platform/Expected.h"

#include <QFont>
#include <QList>
#include <QRect>
#include <string>
#include <utility>
#include <vector>

namespace harvix {

class OutputFormat;

// The window's frame as HX.ini gives it: any integers, however absurd.
struct SavedFrame
{
    int left = 50;
    int top = 50;
    int width = 600;
    int height = 400;
};

// Where a window with `saved` as its frame goes on screens whose available areas are `screens`
// (the first is the primary): at least `minimum`, no larger than the screen it lands on (the
// one it overlaps most, else the primary), and wholly on that screen. A frame that already lies
// on a screen is kept exactly. No overflow for any input. Frames are in device-independent
// pixels (the design's pixels at scale 1), as Qt gives them at any scale.
QRect PlaceFrame(const SavedFrame& saved, const QList<QRect>& screens, QSize minimum);

// The frame to store at close: `saved`, as read at start, while the window is still where it
// was `placed`, give or take the rounding of a scaled frame (a screen too small for it, or a
// scaled run, must not shrink what a later start restores); else the frame it has `now`.
SavedFrame FrameToStore(const SavedFrame& saved, const QRect& placed, const QRect& now);

struct WindowSettings
{
    SavedFrame saved;    // the frame read at start
    SavedFrame frame;    // the window's frame, to write
    QFont font;          // the lists' font
    int fontCharset = 0; // no meaning to Qt; kept beside the font and written back as read
    // Each style's target field as last used this run, written under the style's key when
    // the style can take it.
    std::vector<std::pair<const OutputFormat*, std::string>> targets;
    bool https = false;          // Option > Include https://, [Extract] Https
    bool fullUrls = false;       // Option > Full Addresses, [Extract] FullUrls
    bool cleanUrls = false;      // Option > Clean Addresses, [Extract] CleanUrls
    bool everyAddress = false;   // Option > Every Address on a Line, [Extract] EveryAddress
    bool binaryAsText = false;   // Option > Read Binary Files as Text, [Extract] BinaryAsText
    bool countAndOrigin = false; // Option > Show Count and Origin, [Extract] CountAndOrigin
    bool hostsPanel = false;     // Option > Hosts Panel, [Extract] HostsPanel
    // The column the Found list is sorted by, named for what it shows ("Name", "URL", "Count",
    // "FirstSeen"), or "" for first-seen order; [Extract] FoundSort.
    std::string foundSort;
    // File > Open Recent, most recent first, [Recent] File1 to File10: as read, and what this
    // window opened, to go in front of what the file holds when it closes.
    std::vector<std::string> recent;
    std::vector<std::string> recentOpened;
};

// How many files and folders File > Open Recent keeps.
constexpr std::size_t kRecentFiles = 10;

// The settings in `path`, or their defaults; the font starts from `baseFont`.
WindowSettings ReadWindowSettings(const std::string& path, const QFont& baseFont);

// Writes `settings` in order, and each target under the key of its format when the format
// takes it. The error is that of the first value that could not be written (the rest are not
// written). With `asRead`, what was read at start, a value this window did not change is left
// as the file has it (another window may have changed it since), unless the file lacks it.
Expected<void> WriteWindowSettings(const std::string& path, const WindowSettings& settings,
                                   const WindowSettings* asRead = nullptr);

// The target saved for `format`, when it can take a save still; else "".
std::string ReadSavedTarget(const std::string& path, const OutputFormat& format);

// The target field of every style used this run, so that switching styles and back gives each
// its own again, and the window's close stores each, not only the one in force.
class StyleTargets
{
public:
    void Keep(const OutputFormat& format, std::string target);
    // What the field shows on a switch to `format`: its text from this run, else the one saved
    // in `path`, whichever can take a save now first; else "".
    std::string For(const std::string& path, const OutputFormat& format) const;
    const std::vector<std::pair<const OutputFormat*, std::string>>& All() const
    {
        return m_targets;
    }

private:
    std::vector<std::pair<const OutputFormat*, std::string>> m_targets; // in first-used order
};

} // namespace harvix
