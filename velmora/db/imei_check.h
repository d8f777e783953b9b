#pragma once
// A handset's IMEI ends in a check digit over its first fourteen. A wrong one
// is usually a mistyped or misread number; it is pointed out, never refused
// (a shop must still be able to book the handset in front of it).
#include <QString>

// The check digit the first fourteen digits call for; -1 unless `imei`
// (trimmed) is exactly fifteen ASCII digits.
int imeiCheckDigit(const QString &imei);

// Why the IMEI looks wrong, or empty: only fifteen digits are judged.
QString imeiCheckDigitWarning(const QString &imei);
