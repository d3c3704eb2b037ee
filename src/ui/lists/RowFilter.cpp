#include "ui/lists/RowFilter.h"

#include "ui/lists/UrlListModel.h"

#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>

namespace harvix {

void RowFilter::SetMatch(ItemMatch match)
{
    m_match = std::move(match);
    if (!m_match) {
        m_rows.clear();
        m_rows.shrink_to_fit();
    }
}

int RowFilter::Row(int item) const
{
    if (m_ascending) {
        const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), item);
        return at != m_rows.end() && *at == item ? static_cast<int>(at - m_rows.begin()) : -1;
    }
    const auto at = std::find(m_rows.begin(), m_rows.end(), item);
    return at == m_rows.end() ? -1 : static_cast<int>(at - m_rows.begin());
}

template <typename ItemOf>
void RowFilter::Keep(const ListItems& items, std::size_t count, ItemOf itemOf, bool inPlace)
{
    // Which rows the filter takes is found first, a bit a row, in pieces that this thread and
    // the global pool's threads take in turn, so that this one does all of it if the others
    // start late or the pool is busy. The rows taken are then written in order: the rows never
    // take more than an int for each row shown.
    constexpr std::size_t kPiece = 16384; // whole words of bits
    constexpr std::size_t kHelpedFrom = 50000;
    const std::size_t pieces = (count + kPiece - 1) / kPiece;
    std::vector<std::uint64_t> taken((count + 63) / 64);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t piece = next++; piece < pieces; piece = next++) {
            const std::size_t to = std::min(count, (piece + 1) * kPiece);
            for (std::size_t k = piece * kPiece; k < to; ++k) {
                if (m_match(items[static_cast<std::size_t>(itemOf(k))]))
                    taken[k / 64] |= std::uint64_t(1) << (k % 64);
            }
        }
    };
    // The pool is as large as the processors this process may run on.
    QThreadPool& pool = *QThreadPool::globalInstance();
    QSemaphore helpersDone;
    int helpers = 0;
    if (count >= kHelpedFrom) {
        const int wanted = static_cast<int>(
            std::min<std::size_t>(pieces - 1, static_cast<std::size_t>(pool.maxThreadCount() - 1)));
        for (; helpers < wanted; ++helpers) {
            if (!pool.tryStart([&] {
                    work();
                    helpersDone.release();
                }))
                break; // the pool is busy: the rest is done here
        }
    }
    work();
    helpersDone.acquire(helpers);
    // In place, a row is written at or before the place it is read from.
    std::size_t out = inPlace ? 0 : m_rows.size();
    if (!inPlace) {
        std::size_t kept = 0;
        for (const std::uint64_t bits : taken)
            kept += static_cast<std::size_t>(std::popcount(bits));
        m_rows.resize(out + kept);
    }
    for (std::size_t word = 0; word < taken.size(); ++word) {
        for (std::uint64_t bits = taken[word]; bits != 0; bits &= bits - 1)
            m_rows[out++] = itemOf(word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
    }
    m_rows.resize(out);
}

void RowFilter::Rebuild(const ListItems& items, const std::vector<int>& order)
{
    m_rows.clear();
    if (!m_match)
        return;
    // Room once for every item, so a keystroke allocates nothing and the rows never take more
    // than an int per item.
    m_rows.reserve(items.size());
    if (order.empty())
        Keep(
            items, items.size(), [](std::size_t k) { return static_cast<int>(k); }, false);
    else
        Keep(
            items, order.size(), [&order](std::size_t k) { return order[k]; }, false);
    m_ascending = order.empty();
}

void RowFilter::Narrow(const ListItems& items, ItemMatch match)
{
    m_match = std::move(match);
    Keep(
        items, m_rows.size(), [this](std::size_t k) { return m_rows[k]; }, true);
}

void RowFilter::Reorder(std::size_t itemCount, const std::vector<int>& order)
{
    if (!m_match)
        return;
    std::vector<bool> shown(itemCount);
    for (const int i : m_rows)
        shown[static_cast<std::size_t>(i)] = true;
    m_rows.clear();
    if (order.empty()) {
        for (std::size_t i = 0; i < itemCount; ++i) {
            if (shown[i])
                m_rows.push_back(static_cast<int>(i));
        }
    } else {
        for (const int i : order) {
            if (shown[static_cast<std::size_t>(i)])
                m_rows.push_back(i);
        }
    }
    m_ascending = order.empty();
}

std::vector<int> RowFilter::Matching(const ListItems& items, std::size_t first) const
{
    std::vector<int> matching;
    if (!m_match)
        return matching;
    for (std::size_t i = first; i < items.size(); ++i) {
        if (m_match(items[i]))
            matching.push_back(static_cast<int>(i));
    }
    return matching;
}

void RowFilter::Append(const std::vector<int>& items)
{
    // New items come last in first-seen order; the view is in that order when items are added.
    m_rows.insert(m_rows.end(), items.begin(), items.end());
}

void RowFilter::Removed(int first, int last)
{
    const int count = last - first + 1;
    std::size_t kept = 0;
    for (const int i : m_rows) {
        if (i < first)
            m_rows[kept++] = i;
        else if (i > last)
            m_rows[kept++] = i - count;
    }
    m_rows.resize(kept);
}

void RowFilter::Removed(const std::vector<bool>& gone)
{
    // Each item's new index is its old one less the items gone before it.
    std::vector<int> newIndex(gone.size());
    int next = 0;
    for (std::size_t i = 0; i < gone.size(); ++i)
        newIndex[i] = gone[i] ? -1 : next++;
    std::size_t kept = 0;
    for (const int i : m_rows) {
        const int moved = newIndex[static_cast<std::size_t>(i)];
        if (moved >= 0)
            m_rows[kept++] = moved;
    }
    m_rows.resize(kept);
}

void RowFilter::Clear()
{
    m_rows.clear();
    m_ascending = true;
}

} // namespace harvix
