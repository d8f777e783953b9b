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
// Later lines of the same goods are valued again.
bool valueLineFromLayers(AppContext &app, QWidget *parent, DataSet &lines, const GoodsBillKind &kind,
                         const QString &storehouseName);

// Values every stored line again, silently (the header warehouse changed).
void revalueLines(AppContext &app, DataSet &lines, const GoodsBillKind &kind, const QString &storehouseName);
