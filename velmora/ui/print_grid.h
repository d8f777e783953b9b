#pragma once
// Printing a list that has no template of its own: the grid's shown columns,
// in its order and at its widths, under a title, in the shared preview.
#include <QString>

class DBGrid;
class QWidget;
struct AppContext;

// The page: the title, a header row with the caption of each shown column and
// a row per record with each column's shown text; the columns share the page
// in proportion to their widths in the grid, landscape when the grid is wide.
QString GridHtml(const DBGrid &grid, const QString &title);

// Shows the page in the preview; false when the grid's list is not open.
bool PrintGrid(AppContext &app, QWidget *parent, const DBGrid &grid, const QString &title);
