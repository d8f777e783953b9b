#pragma once
// A value that looks wrong but is still taken (an IMEI whose check digit does
// not add up) is marked where it is shown, with the reason as its tooltip:
// never refused and never asked about, since one scan follows another.
#include <QColor>
#include <QString>

class QLineEdit;
class QVariant;

// How a marked value looks, in a box or a grid cell.
QColor markedBackground();
QColor markedText();

// Marks the box, or clears its mark, as `reason` is set or empty; the box's
// own tooltip and colours come back with the mark cleared.
void markBox(QLineEdit *box, const QString &reason);
QString boxMark(const QLineEdit *box);

// Keeps the box marked while its text is an IMEI with a wrong check digit.
void watchImeiCheckDigit(QLineEdit *box);

// The hint of a grid column of IMEIs (DBGrid::setFieldHint).
QString imeiHint(const QVariant &value);
