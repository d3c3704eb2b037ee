#include "ui/lists/ColumnFit.h"

#include "ui/lists/UrlListModel.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace harvix {
namespace {

// Widths in 1/64 pixel, the unit of Qt's text layout: sums of them are exact.
using Width64 = std::int64_t;

// Bound on what shaping may add to a text beyond the pair model below, per adjusted pair.
// Ligatures ("ffi") and rounding in kerned runs stay well under a pixel.
constexpr Width64 kSlackPerAdjustedPair = 64;

// The advance of each printable ASCII character in a font, for each pair of them what the
// font's shaping adds to their sum when they stand side by side (kerning, mostly; a ligature
// shows up here too), and what a character's ink reaches beyond its advance when it ends a text
// (an italic "f"): the style counts that in when it decides whether a text fits its cell. All
// come from Qt's own layout, so they are what the view draws. A text in which no pair is
// adjusted is laid out as the plain sum of its advances and its last character's overhang.
struct AsciiMetrics
{
    QString fontKey;
    std::array<Width64, 128> advance{};
    std::array<Width64, 128> overhang{};
    std::array<std::array<std::int32_t, 128>, 128> pair{};
    bool anyPair = false;
    Width64 fixedAdvance = 0; // the one advance of a font without pairs whose glyphs are all
                              // equally wide, else 0
};

Width64 Advance64(const QFontMetricsF& metrics, const QString& text)
{
    return std::llround(metrics.horizontalAdvance(text) * 64);
}

// The width the style compares with a cell's room to decide whether to cut the text: the laid
// out line's, which takes in the last glyph's overhang.
Width64 Exact64(const QFont& font, const QString& text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return line.isValid() ? std::llround(line.naturalTextWidth() * 64) : 0;
}

// About 9,000 two-letter layouts (some 10 ms), so the last few fonts are kept.
const AsciiMetrics& MetricsFor(const QFont& font)
{
    static std::vector<std::unique_ptr<AsciiMetrics>> cache; // most recent first
    const QString key = font.key();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if ((*it)->fontKey == key) {
            std::rotate(cache.begin(), it, it + 1);
            return *cache.front();
        }
    }
    auto m = std::make_unique<AsciiMetrics>();
    m->fontKey = key;
    const QFontMetricsF metrics(font);
    for (int c = 0x20; c < 0x7F; ++c) {
        const QString one{QChar(c)};
        m->advance[static_cast<std::size_t>(c)] = Advance64(metrics, one);
        m->overhang[static_cast<std::size_t>(c)] =
            std::max<Width64>(0, Exact64(font, one) - m->advance[static_cast<std::size_t>(c)]);
    }
    for (int a = 0x20; a < 0x7F; ++a) {
        for (int b = 0x20; b < 0x7F; ++b) {
            const QChar both[] = {QChar(a), QChar(b)};
            const Width64 adjust = Advance64(metrics, QString(both, 2)) -
                                   m->advance[static_cast<std::size_t>(a)] -
                                   m->advance[static_cast<std::size_t>(b)];
            m->pair[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] =
                static_cast<std::int32_t>(adjust);
            m->anyPair = m->anyPair || adjust != 0;
        }
    }
    const Width64 first = m->advance[0x20];
    const bool fixed = std::all_of(m->advance.begin() + 0x20, m->advance.begin() + 0x7F,
                                   [&](Width64 a) { return a == first; }) &&
                       std::all_of(m->overhang.begin() + 0x20, m->overhang.begin() + 0x7F,
                                   [](Width64 o) { return o == 0; });
    m->fixedAdvance = fixed && !m->anyPair ? first : 0;
    cache.insert(cache.begin(), std::move(m));
    if (cache.size() > 4)
        cache.pop_back();
    return *cache.front();
}

int CellMargin(const QTableView& view)
{
    // What QItemDelegate and QStyledItemDelegate add around the text of a cell.
    const int frame = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    return 2 * frame;
}

// What the tables say of a text, in 1/64 pixel: its width when exact, -1 when it must be laid
// out (controls, bytes of 0x80 and above, a text longer than the view shows, a text ending in a
// space, which the layout may leave out of its width), and for printable
// ASCII with adjusted pairs an upper bound b as -(b + 2), laid out only if it could be widest.
// Without an early exit the first loop is vectorised. With `printable` the text is known to be
// printable ASCII.
template <bool printable = false> Width64 TableWidth(const AsciiMetrics& m, std::string_view text)
{
    if (text.size() > UrlListModel::kShownBytes)
        return -1;
    if constexpr (!printable) {
        // Printable ASCII: every byte from 0x20 to 0x7E, told by the least and the greatest.
        unsigned char least = 0xFF;
        unsigned char greatest = 0;
        for (const char ch : text) {
            least = std::min(least, static_cast<unsigned char>(ch));
            greatest = std::max(greatest, static_cast<unsigned char>(ch));
        }
        if (!text.empty() && (least < 0x20 || greatest > 0x7E))
            return -1;
    }
    if (!text.empty() && text.back() == ' ')
        return -1;
    if (m.fixedAdvance != 0)
        return m.fixedAdvance * static_cast<Width64>(text.size());
    Width64 sum = 0;
    int pairs = 0;
    std::size_t prev = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        sum += m.advance[c];
        if (prev != 0) {
            const std::int32_t adjust = m.pair[prev][c];
            sum += adjust;
            pairs += adjust != 0;
        }
        prev = c;
    }
    sum += m.overhang[prev];
    return pairs == 0 ? sum : -(sum + pairs * kSlackPerAdjustedPair + 2);
}

// The widest of `count` texts, in 1/64 pixel (-1 for none), from what TableWidth said of each:
// exact widths are taken, marked texts laid out (`shown(i)`), bounded ones only while their
// bound could beat the widest so far. A million URLs thus cost a million table sums and a
// handful of layouts.
template <typename Measured, typename Shown>
Width64 WidestOf(const QFont& font, std::size_t count, Measured measured, Shown shown)
{
    Width64 widest = -1;
    std::vector<std::pair<Width64, std::size_t>> bounded; // (bound, text)
    for (std::size_t i = 0; i < count; ++i) {
        const Width64 width = measured(i);
        if (width >= 0)
            widest = std::max(widest, width);
        else if (width == -1)
            widest = std::max(widest, Exact64(font, shown(i)));
        else
            bounded.emplace_back(-width - 2, i);
    }
    const auto reach = std::partition(bounded.begin(), bounded.end(),
                                      [&](const auto& a) { return a.first > widest; });
    std::sort(bounded.begin(), reach, std::greater<>());
    for (auto it = bounded.begin(); it != reach && it->first > widest; ++it)
        widest = std::max(widest, Exact64(font, shown(it->second)));
    return widest;
}

// The widest text among rows [first, last) of a column, in 1/64 pixel (-1 for no rows).
Width64 Widest64(const UrlListModel& model, int column, const QFont& font, int first, int last)
{
    const AsciiMetrics& m = MetricsFor(font);
    return WidestOf(
        font, static_cast<std::size_t>(last - first),
        [&](std::size_t i) {
            return TableWidth(m, model.CellText(first + static_cast<int>(i), column));
        },
        [&](std::size_t i) { return model.ShownText(first + static_cast<int>(i), column); });
}

// Whole pixels that hold the text: the style cuts a text whose laid-out width exceeds its cell
// by any fraction, and bold, italic and proportional faces give fractional widths.
int ToPixels(Width64 width)
{
    return width < 0 ? 0 : static_cast<int>((width + 63) >> 6);
}

} // namespace

struct TextWidths::Tables : AsciiMetrics
{
    // What a printable text of n bytes can measure at most, in any of the ways Widest takes it:
    // n times `perByte`, plus `last`.
    Width64 perByte = 0;
    Width64 last = 0;
};

TextWidths::TextWidths(const QFont& font) : m_font(font)
{
    auto tables = std::make_shared<Tables>();
    static_cast<AsciiMetrics&>(*tables) = MetricsFor(font);
    Width64 pair = 0;
    for (int a = 0x20; a < 0x7F; ++a) {
        for (int b = 0x20; b < 0x7F; ++b)
            pair = std::max<Width64>(
                pair, tables->pair[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)]);
    }
    const auto printable = [](const std::array<Width64, 128>& a) {
        return *std::max_element(a.begin() + 0x20, a.begin() + 0x7F);
    };
    tables->perByte =
        printable(tables->advance) + pair + (tables->anyPair ? kSlackPerAdjustedPair : 0);
    tables->last = printable(tables->overhang);
    m_tables = std::move(tables);
}

std::int64_t TextWidths::Measure(std::string_view text) const
{
    return TableWidth(*m_tables, text);
}

std::int64_t TextWidths::MeasurePrintable(std::string_view text) const
{
    return TableWidth<true>(*m_tables, text);
}

std::int64_t TextWidths::MeasurePrintableBeyond(std::string_view text, std::int64_t widest) const
{
    // Only the length is read (it is kept with the text's place): a list's texts are rarely as
    // long as its longest, and measuring each reads every byte of it.
    const Tables& t = *m_tables;
    if (text.size() <= UrlListModel::kShownBytes) {
        const Width64 most = static_cast<Width64>(text.size()) * t.perByte + t.last;
        if (most <= widest)
            return 0; // `widest` is what the widest of them takes
    }
    return TableWidth<true>(t, text);
}

int TextWidths::Widest(const std::vector<std::int64_t>& measured,
                       const std::function<QString(std::size_t)>& shown) const
{
    return ToPixels(WidestOf(
        m_font, measured.size(), [&](std::size_t i) { return measured[i]; }, shown));
}

int TextPixels(const QFont& font, const QString& text)
{
    return ToPixels(Exact64(font, text));
}

void PrepareTextWidths(const QFont& font)
{
    MetricsFor(font);
}

int WidestTextWidth(const UrlListModel& model, int column, const QFont& font)
{
    // Remembered per column until the items change; rows appended since are measured alone.
    UrlListModel::WidthMemo& memo = model.Memo(column);
    const int rows = model.Count();
    if (memo.valid && memo.font == font && memo.rows <= rows) {
        if (memo.rows < rows) {
            memo.width =
                std::max(memo.width, ToPixels(Widest64(model, column, font, memo.rows, rows)));
            memo.rows = rows;
        }
        return memo.width;
    }
    const int width = ToPixels(Widest64(model, column, font, 0, rows));
    memo = {true, font, rows, width};
    return width;
}

int FitToContentWidth(const QTableView& view, const UrlListModel& model, int column)
{
    if (model.Empty())
        return CellMargin(view);
    return WidestTextWidth(model, column, view.font()) + CellMargin(view);
}

int FitToHeaderWidth(const QTableView& view, const UrlListModel& model, int column)
{
    const int header = view.horizontalHeader()->sectionSizeHint(column);
    return std::max(header, model.Empty() ? 0 : FitToContentWidth(view, model, column));
}

void SetColumnWidth(QTableView& view, int column, int width)
{
    if (column < view.horizontalHeader()->count())
        view.setColumnWidth(column, width);
}

void SetFitToContent(QTableView& view, const UrlListModel& model, int column)
{
    SetColumnWidth(view, column, FitToContentWidth(view, model, column));
}

void SetFitToHeader(QTableView& view, const UrlListModel& model, int column)
{
    SetColumnWidth(view, column, FitToHeaderWidth(view, model, column));
}

} // namespace harvix
