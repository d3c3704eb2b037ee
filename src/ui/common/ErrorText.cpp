/*
 * Words a core Error as one translated sentence: its action picks the template, its path fills %1
 * and its reason %2, both converted from bytes for display. Several errors go through the same
 * steps one by one.
 */
#include "ui/common/ErrorText.h"

#include "ui/common/DisplayText.h"

#include <QCoreApplication>

namespace harvix {
namespace {

QString Sentence(FileAction action)
{
    switch (action) {
    case FileAction::Open:
        return QCoreApplication::translate("Error", "Cannot open file \"%1\". %2");
    case FileAction::Read:
        return QCoreApplication::translate("Error", "Cannot read file \"%1\". %2");
    case FileAction::Write:
        return QCoreApplication::translate("Error", "Cannot write file \"%1\". %2");
    case FileAction::Create:
        return QCoreApplication::translate("Error", "Cannot create file \"%1\". %2");
    case FileAction::ReadFolder:
        return QCoreApplication::translate("Error", "Cannot read folder \"%1\". %2");
    case FileAction::CreateFolder:
        return QCoreApplication::translate("Error", "Cannot create folder \"%1\". %2");
    case FileAction::Merge:
        return QCoreApplication::translate("Error", "Cannot merge file \"%1\". %2");
    }
    // An action that matches no case is worded as a failed open. With no default label above, a
    // compiler can warn when a new FileAction lacks its case.
    return QCoreApplication::translate("Error", "Cannot open file \"%1\". %2");
}

} // namespace

QString ErrorText(const Error& error)
{
    // Both at once, so that a "%2" in a file name stays as it is.
    return Sentence(error.action).arg(ToDisplay(error.path), ToDisplay(error.Reason()));
}

QString ErrorsText(const std::vector<Error>& errors)
{
    QStringList texts;
    for (const Error& error : errors)
        texts << ErrorText(error);
    // Breaks go only between sentences: one error gets none, and an empty list gives an empty
    // string.
    return texts.join('\n');
}

} // namespace harvix
