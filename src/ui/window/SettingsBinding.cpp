#include "ui/window/SettingsBinding.h"

#include "core/platform/FileQueries.h"
#include "core/platform/FolderWalk.h"
#include "ui/common/DialogHost.h"
#include "ui/common/DisplayText.h"
#include "ui/common/ErrorText.h"
#include "ui/lists/UrlListView.h"
#include "ui/window/FrameRestorer.h"
#include "ui/window/KeptFileDialog.h"
#include "ui/window/MainMenus.h"
#include "ui/window/RecentFiles.h"
#include "ui/window/SaveFlow.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>

namespace harvix {
namespace {

constexpr QSize kMinimumFrame(320, 240);

QList<QRect> AvailableScreens()
{
    QList<QRect> screens;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        screens << primary->availableGeometry();
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            screens << screen->availableGeometry();
    }
    return screens;
}

} // namespace

SettingsBinding::SettingsBinding(std::string settingsPath, QWidget& window, const Holders& holders,
                                 DialogHost& dialogs)
    : QObject(&window), m_settingsPath(std::move(settingsPath)), m_window(window),
      m_holders(holders), m_dialogs(dialogs)
{
}

void SettingsBinding::Apply()
{
    const Holders& h = m_holders;
    const MainMenus::Commands& menus = h.menus->Get();
    const WindowSettings settings = ReadWindowSettings(m_settingsPath, h.foundList->font());
    m_placedFrame = PlaceFrame(settings.saved, AvailableScreens(), kMinimumFrame);
    h.frame->Restore(m_placedFrame);
    h.foundList->setFont(settings.font);
    menus.https->setChecked(settings.https);
    menus.fullUrls->setChecked(settings.fullUrls);
    menus.cleanUrls->setChecked(settings.cleanUrls);
    menus.everyUrl->setChecked(settings.everyAddress);
    menus.asText->setChecked(settings.binaryAsText);
    menus.tally->setChecked(settings.countAndOrigin);
    h.foundList->SortByName(settings.foundSort);
    h.saving->ShowSavedTarget();
    h.hosts->setChecked(settings.hostsPanel);
    h.recent->SetPaths(settings.recent);
    for (const std::string& recent : settings.recent) {
        const std::string folder = IsFolder(recent) ? recent : FolderPart(recent);
        if (!folder.empty() && IsFolder(folder)) {
            h.openDialog->SetFolder(ToDisplay(folder));
            break;
        }
    }
    m_start = settings;
}

bool SettingsBinding::Write()
{
    const Holders& h = m_holders;
    const MainMenus::Commands& menus = h.menus->Get();
    WindowSettings settings;
    settings.frame = FrameToStore(m_start.saved, m_placedFrame, m_window.frameGeometry());
    settings.font = h.foundList->font();
    settings.fontCharset = m_start.fontCharset;
    settings.targets = h.saving->Targets();
    settings.https = menus.https->isChecked();
    settings.fullUrls = menus.fullUrls->isChecked();
    settings.cleanUrls = menus.cleanUrls->isChecked();
    settings.everyAddress = menus.everyUrl->isChecked();
    settings.binaryAsText = menus.asText->isChecked();
    settings.countAndOrigin = menus.tally->isChecked();
    settings.hostsPanel = h.hosts->isChecked();
    settings.foundSort = h.foundList->SortName();
    settings.recentOpened = h.recent->Opened();
    // Only what this window changed: another window's choices since stay.
    if (const Expected<void> written = WriteWindowSettings(m_settingsPath, settings, &m_start);
        !written) {
        m_dialogs.ShowError(&m_window, ErrorText(written.error()));
        // The cause may be beyond the user's reach (a read-only file, a full disk): the window
        // must not trap them.
        return m_dialogs.AskYesNo(&m_window, tr("Close without saving the settings?"));
    }
    return true;
}

} // namespace harvix
