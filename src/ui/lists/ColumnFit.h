#pragma once

// The two symbolic column widths: fit to content (the widest cell) and fit to header (the
// header or the widest cell, whichever is wider). Every cell is taken into account, not a
// sample, and a million cells are measured in well under a second.

#include <QFont>

class QTableView;

namespace harvix {

class UrlListModel;

// Measures what the widths of texts in `font` are made of (some 10 to 30 ms, once per font), so
// that the first rows of a read do not wait for it.
void PrepareTextWidths(const QFont& font);

// Width in pixels of the widest text of `column` in `font`, without cell margins.
int WidestTextWidth(const UrlListModel& model, int column, const QFont& font);

// Pixel widths as the view would need them, margins included.
int FitToContentWidth(const QTableView& view, const UrlListModel& model, int column);
int FitToHeaderWidth(const QTableView& view, const UrlListModel& model, int column);

void SetFitToContent(QTableView& view, const UrlListModel& model, int column);
void SetFitToHeader(QTableView& view, const UrlListModel& model, int column);
void SetColumnWidth(QTableView& view, int column, int width);

} // namespace harvix
