#pragma once

// What HX.ini keeps of the window: read at start, written when the window closes.

#include <QFont>
#include <QList>
#include <QRect>
#include <string>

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
// (the first is the primary): no larger than the screen it lands on, at least `minimum`, and
// with its top edge on that screen and at least `grip` pixels of it across, so the user can
// reach its title bar. A frame that already fits is kept exactly. No overflow for any input.
QRect PlaceFrame(const SavedFrame& saved, const QList<QRect>& screens, QSize minimum,
                 int grip = 64);

struct WindowSettings
{
    SavedFrame saved;            // the frame read at start
    QRect frame;                 // the window's frame, to write
    QFont font;                  // the lists' font
    int fontCharset = 0;         // no meaning to Qt; kept beside the font and written back as read
    std::string target;          // the target field, written for the format in force when valid
    bool https = false;          // Option > Include https://, [Extract] Https
    bool fullUrls = false;       // Option > Full Addresses, [Extract] FullUrls
    bool cleanUrls = false;      // Option > Clean Addresses, [Extract] CleanUrls
    bool countAndOrigin = false; // Option > Show Count and Origin, [Extract] CountAndOrigin
};

// The settings in `path`, or their defaults; the font starts from `baseFont`.
WindowSettings ReadWindowSettings(const std::string& path, const QFont& baseFont);

// Writes `settings` in order, and the target under the key of `format` when the format takes
// it. "" on success; else the message of the first value that could not be written (the rest
// are not written).
std::string WriteWindowSettings(const std::string& path, const WindowSettings& settings,
                                const OutputFormat& format);

// The target saved for `format`, when it can take a save still; else "".
std::string ReadSavedTarget(const std::string& path, const OutputFormat& format);

} // namespace harvix
