#pragma once
// 详细资料: a saved number bill read afresh by its kind and number, shown in
// the bill viewer with the kind's header, lines and print template.
#include <QString>

class QWidget;
struct AppContext;
struct BillViewerKind;

// The viewer's description of a number bill kind ("号码入库单", ...); null for
// any other caption.
const BillViewerKind *numberBillKind(const QString &kindCaption);

// Shows the bill modally; false (after saying why) when it cannot be read.
bool showNumberBill(AppContext &app, QWidget *parent, const QString &kindCaption, const QString &orderId);
