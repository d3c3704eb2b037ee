#pragma once

// The window's settings in HX.ini: read at start and put where they show (the frame, the
// lists' font, the Option menu's entries, the style's target, the hosts panel, the recent
// files and the folder the open dialog starts in), and gathered again and written when the
// window closes, only what this window changed.

#include "ui/window/WindowSettings.h"

#include <QObject>
#include <QRect>
#include <string>

class QAction;
class QWidget;

namespace harvix {

class DialogHost;
class FrameRestorer;
class KeptFileDialog;
class MainMenus;
class RecentFiles;
class SaveFlow;
class UrlListView;

class SettingsBinding : public QObject
{
    Q_OBJECT

public:
    // Where each setting shows.
    struct Holders
    {
        FrameRestorer* frame = nullptr;
        UrlListView* foundList = nullptr; // its font is the lists'
        const MainMenus* menus = nullptr;
        QAction* hosts = nullptr; // Option > Hosts Panel
        SaveFlow* saving = nullptr;
        RecentFiles* recent = nullptr;
        KeptFileDialog* openDialog = nullptr;
    };

    // `window`'s frame is restored and stored; boxes open over it.
    SettingsBinding(std::string settingsPath, QWidget& window, const Holders& holders,
                    DialogHost& dialogs);

    void Apply();
    // False when a value could not be written (said in a box) and the user keeps the window
    // open.
    bool Write();

    // Kept beside the font and written back as read.
    int FontCharset() const { return m_start.fontCharset; }

private:
    std::string m_settingsPath;
    QWidget& m_window;
    Holders m_holders;
    DialogHost& m_dialogs;
    WindowSettings m_start; // as read at start
    QRect m_placedFrame;    // where the window was placed
};

} // namespace harvix
