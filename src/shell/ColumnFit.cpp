/*
 * Computes column widths for a tree view from the model's texts and applies them. The fit
 * functions add the cell margin to the widest text, and the header variant also takes the header's
 * own size into account. To stay quick on long lists, most of the work is done on estimated
 * widths, with real measurements for the strongest candidates.
 */
#include "shell/ColumnFit.h"

#include "lists/UrlListModel.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>
#include <algorithm>
#include <array>

namespace harvix {
namespace {

// Bytes of 0x80 and above fail whether char is signed or not. An empty text passes and gets an
// estimate of 0.
bool IsPlainAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c >= 0x20 && c < 0x7F; });
}

int CellMargin(const QTreeView& view)
{
    // What QItemDelegate and QStyledItemDelegate add around the text of a cell.
    const int frame = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    // Counted for both sides of the text: a focus margin of 2 gives 3 a side, 6 in all.
    return 2 * frame;
}

} // namespace

int WidestTextWidth(const UrlListModel& model, int column, const QFont& font)
{
    const QFontMetrics metrics(font);
    // Printable ASCII is measured from a table of advances, which matches the laid-out width
    // unless the font kerns; the best candidates are then measured for real, so kerning can
    // only change which of the near-widest cells wins, never the answer.
    std::array<int, 128> advance{};
    int widestGlyph = 0;
    for (int c = 0x20; c < 0x7F; ++c) {
        advance[static_cast<std::size_t>(c)] = metrics.horizontalAdvance(QChar(c));
        widestGlyph = std::max(widestGlyph, advance[static_cast<std::size_t>(c)]);
    }

    int exactWidest = 0;
    // Stays at -1 until a plain ASCII cell is seen, which tells "none" apart from a widest
    // estimate of 0.
    int bestEstimate = -1;
    std::vector<std::pair<int, int>> estimates; // (estimate, row)
    const int rows = model.Count();
    estimates.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        const std::string& text = model.CellText(row, column);
        if (IsPlainAscii(text)) {
            int width = 0;
            for (char c : text)
                width += advance[static_cast<unsigned char>(c)];
            estimates.emplace_back(width, row);
            bestEstimate = std::max(bestEstimate, width);
        } else {
            // Other texts have no estimate, so each is decoded and measured at once.
            const QString shown =
                QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
            exactWidest = std::max(exactWidest, metrics.horizontalAdvance(shown));
        }
    }
    if (bestEstimate < 0)
        return exactWidest;

    // Keeps the rows within two of the widest glyphs of the best estimate. With estimates of 300,
    // 290 and 250 and a widest glyph of 12, the limit is 276 and the first two remain.
    const int threshold = bestEstimate - 2 * widestGlyph;
    const auto near = std::partition(estimates.begin(), estimates.end(),
                                     [&](const auto& e) { return e.first >= threshold; });
    // Widest first, so that the cap of 256 measurements below is spent on the likeliest rows when
    // many are nearly equal.
    std::sort(estimates.begin(), near, std::greater<>());
    int checked = 0;
    for (auto it = estimates.begin(); it != near; ++it) {
        const int row = it->second;
        const std::string& text = model.CellText(row, column);
        exactWidest = std::max(exactWidest, metrics.horizontalAdvance(QString::fromLatin1(
                                                text.data(), static_cast<qsizetype>(text.size()))));
        if (++checked >= 256)
            break;
    }
    return exactWidest;
}

int FitToContentWidth(const QTreeView& view, const UrlListModel& model, int column)
{
    if (model.Empty())
        return CellMargin(view);
    return WidestTextWidth(model, column, view.font()) + CellMargin(view);
}

int FitToHeaderWidth(const QTreeView& view, const UrlListModel& model, int column)
{
    const int header = view.header()->sectionSizeHint(column);
    // A header of 60 over content of 200 gives 200; an empty list gives the header's width alone.
    return std::max(header, model.Empty() ? 0 : FitToContentWidth(view, model, column));
}

void SetColumnWidth(QTreeView& view, int column, int width)
{
    // A column the view does not have is ignored, so callers need not check the layout first.
    if (column < view.header()->count())
        view.setColumnWidth(column, width);
}

void SetFitToContent(QTreeView& view, const UrlListModel& model, int column)
{
    // Considers the cells only, so a header wider than them may be cut short.
    SetColumnWidth(view, column, FitToContentWidth(view, model, column));
}

void SetFitToHeader(QTreeView& view, const UrlListModel& model, int column)
{
    SetColumnWidth(view, column, FitToHeaderWidth(view, model, column));
}

} // namespace harvix
