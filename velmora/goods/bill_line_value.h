#pragma once
// Lines of the purchase return, loss and gift-given bills carry the stock cost
// of their units: Cost is the total cost of the units (TotalCost the same), and
// the lines of one goods take consecutive units oldest first, so together they
// cost what the save takes out.
#include <QString>

class DataSet;
class QWidget;
struct AppContext;
struct GoodsBillKind;

// Values the current line of `lines` when it is stored. A goods (or handset)
// not in the warehouse is told with the two-blank refusal and gives false.
// The later lines are valued again (the line may have changed its goods or units).
// A kind of plain stock only refuses goods not kept so there, and the line is cancelled.
bool valueLineFromLayers(AppContext &app, QWidget *parent, DataSet &lines, const GoodsBillKind &kind,
                         const QString &storehouseName);

// Values the stored lines from `firstRow` on again, silently (the header
// warehouse changed, or a line before them was deleted).
void revalueLines(AppContext &app, DataSet &lines, const GoodsBillKind &kind, const QString &storehouseName,
                  int firstRow = 0);
