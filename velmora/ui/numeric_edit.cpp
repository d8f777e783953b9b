#include "numeric_edit.h"

#include <QRegularExpression>
#include <QToolTip>

namespace {
QRegularExpression patternFor(const NumberFormat &f)
{
    QString p = f.negative ? QStringLiteral("^-?[0-9]*") : QStringLiteral("^[0-9]*");
    if (f.decimals > 0)
        p += QStringLiteral("(\\.[0-9]{0,%1})?").arg(f.decimals);
    return QRegularExpression(p + QLatin1Char('$'));
}
} // namespace

Money parseNumber(const QString &text, const NumberFormat &format, bool *ok)
{
    QString t = text.trimmed();
    bool good = patternFor(format).match(t).hasMatch();
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1); // "12." is 12
    good = good && !t.isEmpty() && t != QLatin1String("-");
    Money m;
    if (good)
        m = Money::parse(t, &good);
    if (good && (m > format.max || (!format.negative && m < Money())))
        good = false;
    if (ok)
        *ok = good;
    return good ? m : Money();
}

QValidator::State NumberValidator::validate(QString &input, int &) const
{
    if (input.isEmpty())
        return Intermediate;
    if (!patternFor(format_).match(input).hasMatch())
        return Invalid;
    bool ok = false;
    parseNumber(input, format_, &ok);
    if (ok)
        return Acceptable;
    // Only an unfinished sign or point may stand; a number over the limit may not.
    if (input == QLatin1String("-") || input == QLatin1String(".") || input == QLatin1String("-."))
        return Intermediate;
    return Invalid;
}

NumericEdit::NumericEdit(const NumberFormat &format, QWidget *parent) : QLineEdit(parent), format_(format)
{
    setValidator(new NumberValidator(format, this));
    setAlignment(Qt::AlignRight);
}

bool PlainTextValidator::hasControl(const QString &text)
{
    for (QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

QValidator::State PlainTextValidator::validate(QString &input, int &) const
{
    if (hasControl(input))
        return Invalid;
    if (width_ > 0 && input.size() > width_) {
        emit tooLong(width_);
        return Invalid;
    }
    return Acceptable;
}

void holdTextWidth(QLineEdit *box, int width)
{
    // maxLength would cut a paste short without a word; the validator refuses it whole.
    box->setMaxLength(32767);
    auto *v = new PlainTextValidator(box, width);
    QObject::connect(v, &PlainTextValidator::tooLong, box, [box](int w) {
        QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())),
                           QStringLiteral("最多 %1 个字符。").arg(w), box);
    });
    box->setValidator(v);
}
