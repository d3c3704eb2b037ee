#pragma once

// The two symbolic column widths: fit to content (the widest cell) and fit to header (the
// header or the widest cell, whichever is wider). Every cell is taken into account, not a
// sample, and a million cells are measured in well under a second.

#include <QFont>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class QTableView;

namespace harvix {

class UrlListModel;

// Widths of texts measured away from the window's thread, for rows a read is about to list: the
// font's tables are taken once on the window's thread, then any thread measures with them. What
// the tables cannot give exactly is marked, and only such texts as could be the widest are laid
// out afterwards, on the window's thread.
class TextWidths
{
public:
    // On the window's thread.
    explicit TextWidths(const QFont& font);
    const QFont& Font() const { return m_font; }

    // On any thread: what `text` measures, to be handed to Widest.
    std::int64_t Measure(std::string_view text) const;
    // The same for a text known to be printable ASCII: in a font whose characters are all
    // equally wide its bytes are not even read.
    std::int64_t MeasurePrintable(std::string_view text) const;
    // The same where only a text wider than `widest` matters, a width measured here of a text
    // handed to Widest with this one or before it: one that cannot be wider, by its length
    // alone, is not read at all and measures 0.
    std::int64_t MeasurePrintableBeyond(std::string_view text, std::int64_t widest) const;
    // On the window's thread: the widest of texts in pixels, from what Measure said of each;
    // `shown(i)` is what the view shows for text i, laid out where the tables could not tell.
    int Widest(const std::vector<std::int64_t>& measured,
               const std::function<QString(std::size_t)>& shown) const;

    struct Tables;

private:
    QFont m_font;
    std::shared_ptr<const Tables> m_tables;
};

// Measures what the widths of texts in `font` are made of (some 10 to 30 ms, once per font), so
// that the first rows of a read do not wait for it.
void PrepareTextWidths(const QFont& font);

// The whole pixels a cell needs to show `text` in `font` uncut, without margins.
int TextPixels(const QFont& font, const QString& text);

// Width in pixels of the widest text of `column` in `font`, without cell margins.
int WidestTextWidth(const UrlListModel& model, int column, const QFont& font);

// Pixel widths as the view would need them, margins included.
int FitToContentWidth(const QTableView& view, const UrlListModel& model, int column);
int FitToHeaderWidth(const QTableView& view, const UrlListModel& model, int column);

void SetFitToContent(QTableView& view, const UrlListModel& model, int column);
void SetFitToHeader(QTableView& view, const UrlListModel& model, int column);
void SetColumnWidth(QTableView& view, int column, int width);

} // namespace harvix
