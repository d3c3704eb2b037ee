/*
 * Rebuilds a view's accessible description from its row count and one selected row whenever the
 * model, the current row or the selection changes.
 */
#include "ui/common/SpokenSummary.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QLocale>

namespace harvix {

SpokenSummary::SpokenSummary(QAbstractItemView* view, QString rowsLabel,
                             std::function<QString(const QModelIndex&)> spoken)
    : QObject(view), m_view(view), m_rowsLabel(std::move(rowsLabel)), m_spoken(std::move(spoken))
{
    // The model and selection model are looked up once, here: if the view is given others later,
    // their signals do not reach Update.
    QAbstractItemModel* model = view->model();
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, &SpokenSummary::Update);
    connect(model, &QAbstractItemModel::modelReset, this, &SpokenSummary::Update);
    connect(model, &QAbstractItemModel::layoutChanged, this, &SpokenSummary::Update);
    connect(model, &QAbstractItemModel::dataChanged, this, &SpokenSummary::Update);
    // The current row can move without the selection changing, and the other way round, so both
    // signals are needed.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &SpokenSummary::Update);
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SpokenSummary::Update);
    // No signal has come yet, so rows already in the model are described here.
    Update();
}

void SpokenSummary::Update()
{
    // The current row when it is selected, else the first of the selection.
    const QItemSelectionModel& selection = *m_view->selectionModel();
    // The current row need not be selected: a Ctrl+click can deselect it and leave it current.
    QModelIndex selected = m_view->currentIndex();
    if (!selected.isValid() || !selection.isSelected(selected)) {
        selected = QModelIndex();
        // constFirst must not be called on an empty list. The first range is not necessarily the
        // topmost in the view.
        if (selection.hasSelection())
            selected = selection.selection().constFirst().topLeft();
    }
    QString text = tr("%1: %2.").arg(m_rowsLabel, QLocale().toString(m_view->model()->rowCount()));
    if (selected.isValid())
        text += QLatin1Char(' ') + tr("Selected: %1").arg(m_spoken(selected));
    // Unchanged words raise no event for the screen reader.
    if (text != m_view->accessibleDescription())
        m_view->setAccessibleDescription(text);
}

} // namespace harvix
