#pragma once

// Keeps a list view's accessible description current for a screen reader: how many rows it
// shows and what the selected row holds ("Addresses: 2. Selected: http://a/"). Owned by the view.

#include <QObject>
#include <QString>
#include <functional>

class QAbstractItemView;
class QModelIndex;

namespace harvix {

class SpokenSummary : public QObject
{
    Q_OBJECT

public:
    // `rowsLabel` names what the rows are ("Addresses"); `spoken` gives the words for the selected
    // row. The view's model and selection model must be set already.
    SpokenSummary(QAbstractItemView* view, QString rowsLabel,
                  std::function<QString(const QModelIndex& row)> spoken);

private:
    void Update();

    QAbstractItemView* m_view;
    QString m_rowsLabel;
    std::function<QString(const QModelIndex&)> m_spoken;
};

} // namespace harvix
