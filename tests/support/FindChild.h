#pragma once

// Finds a widget, menu or action by its type and objectName, as a reader of the window's
// source names it. Exactly one must match: none, or several, end the test with a message saying so.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>

namespace harvix::test {

template <typename T> T* Child(const QObject& parent, const QString& name)
{
    const QList<T*> found = parent.findChildren<T*>(name);
    if (found.size() != 1) {
        qFatal("expected exactly one %s named \"%s\" under %s, found %d",
               T::staticMetaObject.className(), qPrintable(name), qPrintable(parent.objectName()),
               int(found.size()));
    }
    return found.constFirst();
}

} // namespace harvix::test
