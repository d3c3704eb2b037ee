#pragma once

// The hosts of the Found list beside it: each host with how many distinct addresses and how
// many sightings it has, most first, sortable by any column. Selecting hosts asks for the list
// to show their addresses only. A log can have a million hosts: rows are served from the tally
// through one vector of ids, and nothing is measured or kept per row. The tally's names are
// mostly views of the Found list's addresses: whoever shows the panel rebuilds it whenever that
// list changes, before the event loop runs again, and releases it while it is hidden.

#include "core/lists/HostTally.h"
#include "ui/lists/RowListView.h"

#include <QAbstractTableModel>
#include <string>
#include <vector>

namespace harvix {

class UrlLists;

class HostListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Counting again, in one reset: BeginRebuild empties the tally, keeping its room, and
    // gives it to be counted into; EndRebuild orders its rows.
    HostTally& BeginRebuild();
    void EndRebuild(int column, Qt::SortOrder order);
    // No hosts, no memory.
    void Release();
    const HostTally& Hosts() const { return m_hosts; }
    HostTally::Id Host(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
    // The row of each host, by id.
    std::vector<int> Rows() const;

private:
    HostTally::Ids Sorted(int column, Qt::SortOrder order) const;

    HostTally m_hosts;
    HostTally::Ids m_rows; // the host shown in each row
};

class HostsPanel : public RowListView
{
    Q_OBJECT

public:
    explicit HostsPanel(const UrlLists& lists, QWidget* parent = nullptr);

    // Counts the hosts of the Found list again; the hosts selected stay selected while they
    // are there.
    void Rebuild();
    // Empties the panel: for while it is hidden, when the Found list may change unseen.
    void Release();
    // The hosts selected, in lower case, sorted.
    const std::vector<std::string>& SelectedHosts() const { return m_selected; }

signals:
    void SelectedHostsChanged();

private:
    std::vector<std::string> NamesSelected() const;

    const UrlLists& m_lists;
    HostListModel m_model;
    // Copies: a rebuild starts when the names the old tally viewed may be gone.
    std::vector<std::string> m_selected;
};

} // namespace harvix
