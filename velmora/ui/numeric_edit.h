#pragma once
// The one numeric editor of every amount box and every quantity or price cell:
// digits, at most one decimal point, a fixed number of decimals and a limit.
// Text that is not such a number can be neither typed nor pasted.
#include "money.h"

#include <QLineEdit>
#include <QValidator>

struct NumberFormat {
    int decimals = 2;
    Money max = Money::fromUnits(999999999999);
    bool negative = false;

    static NumberFormat money(Money max = Money::fromUnits(999999999999)) { return {2, max, false}; }
    static NumberFormat quantity() { return {0, Money::fromUnits(999999), false}; }
};

// Reads a complete number under the format; ok is false for anything else
// ("abc", "1500。00", "1.234" with two decimals, over the limit, empty).
Money parseNumber(const QString &text, const NumberFormat &format, bool *ok);

class NumberValidator : public QValidator {
public:
    explicit NumberValidator(const NumberFormat &format, QObject *parent = nullptr) : QValidator(parent), format_(format) {}
    State validate(QString &input, int &pos) const override;
    const NumberFormat &format() const { return format_; }

private:
    NumberFormat format_;
};

class NumericEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NumericEdit(const NumberFormat &format, QWidget *parent = nullptr);
    // The amount shown; ok false when the box holds no complete number.
    Money value(bool *ok = nullptr) const { return parseNumber(text(), format_, ok); }
    const NumberFormat &format() const { return format_; }

private:
    NumberFormat format_;
};

// Refuses NUL and other control characters (pasted text included) and keeps
// the text within a width; installed on the plain text boxes.
class PlainTextValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
    static bool hasControl(const QString &text);
};
