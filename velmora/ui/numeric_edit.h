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

// A text box's validator that says why it refused an edit: when its parent is
// a line edit, the reason shows as a hint under the box, so nothing typed or
// pasted disappears without a word.
class BoxValidator : public QValidator {
    Q_OBJECT
public:
    explicit BoxValidator(QObject *parent = nullptr);

signals:
    void refused(const QString &why) const;

protected:
    State refuse(const QString &why) const
    {
        emit refused(why);
        return Invalid;
    }
};

class NumberValidator : public BoxValidator {
public:
    explicit NumberValidator(const NumberFormat &format, QObject *parent = nullptr) : BoxValidator(parent), format_(format) {}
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

// Refuses NUL and other control characters (pasted text included) and, with a
// width, text longer than it; installed on the plain text boxes. A paste that
// would break either is refused whole, never cut short.
class PlainTextValidator : public BoxValidator {
public:
    explicit PlainTextValidator(QObject *parent = nullptr, int width = 0) : BoxValidator(parent), width_(width) {}
    State validate(QString &input, int &pos) const override;
    static bool hasControl(const QString &text);
    int width() const { return width_; }

private:
    int width_ = 0;
};

// Holds a plain text box to its column's width (0: no limit) and refuses control
// characters; an over-long paste is refused whole with a hint at the box.
void holdTextWidth(QLineEdit *box, int width);
