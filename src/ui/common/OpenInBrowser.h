#pragma once

// Hands addresses to the desktop's opener (xdg-open on a Linux desktop), which starts the
// user's browser. Many at once are asked about first: a slip of Ctrl+A must not open a
// thousand tabs.

#include <QByteArrayList>

class QWidget;

namespace harvix {

class DialogHost;

// More addresses than this ask first.
inline constexpr int kOpenWithoutAsking = 10;

// Opens `addresses` in order, after a question when there are more than kOpenWithoutAsking.
// A failure is reported through `dialogs` once and stops the rest. Returns how many were
// handed over.
int OpenInBrowser(const QByteArrayList& addresses, DialogHost& dialogs, QWidget* parent);

} // namespace harvix
