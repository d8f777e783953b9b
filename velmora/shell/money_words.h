#pragma once
// The amount in capital figures, kept apart from the window helpers so the
// rule can be checked on its own.
#include "money.h"

#include <QString>

// Digit by digit with its place unit: 123.45 → 壹佰贰拾叁元肆角伍分. Negative
// amounts get "负" in front; amounts of 1,000,000,000 and more carry on the
// place units (拾亿, 佰亿, 仟亿, 万亿, ...).
QString MoneyToChinese(Money amount);
