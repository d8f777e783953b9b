/*
 * Builds one anchored pattern per number format and uses it both to parse finished text and to
 * judge each edit as it is typed or pasted. Validators derived from the shared base report why
 * they refused an edit through a signal; when their parent is a line edit, that reason shows as a
 * tooltip under the box. Plain text boxes get a width and control-character validator in place of
 * a hard length cap.
 */
#include "numeric_edit.h"

#include <QRegularExpression>
#include <QToolTip>

namespace {
// Returns an anchored pattern for a partial number: a leading minus only when negatives are
// allowed, then digits, then, when decimals is above zero, an optional point with up to that many
// digits. With two decimals it matches "", "12." and "1.5" but not "1.234".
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
    // Empty text and a lone minus both match the pattern but are not numbers, so they fail here. A
    // lone "." is empty after the chop and fails as well.
    good = good && !t.isEmpty() && t != QLatin1String("-");
    Money m;
    if (good)
        m = Money::parse(t, &good);
    // The limit and the sign are checked on the parsed amount. On any failure the result is a
    // default Money rather than the partly parsed value.
    if (good && (m > format.max || (!format.negative && m < Money())))
        good = false;
    if (ok)
        *ok = good;
    return good ? m : Money();
}

BoxValidator::BoxValidator(QObject *parent) : QValidator(parent)
{
    // Only a line-edit parent gets the hint: each refusal shows its reason at the box's lower-left
    // corner, mapped to global coordinates.
    if (auto *box = qobject_cast<QLineEdit *>(parent))
        connect(this, &BoxValidator::refused, box, [box](const QString &why) {
            QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), why, box);
        });
}

QValidator::State NumberValidator::validate(QString &input, int &) const
{
    if (input.isEmpty())
        return Intermediate;
    // When the format's pattern fails, a looser pattern picks the reason in order: characters that
    // are not part of a number, then a minus sign, otherwise too many decimals or any point at all
    // for a whole-number format.
    if (!patternFor(format_).match(input).hasMatch()) {
        static const QRegularExpression numberChars(QStringLiteral("^-?[0-9]*(\\.[0-9]*)?$"));
        if (!numberChars.match(input).hasMatch())
            return refuse(QStringLiteral("只能输入数字。"));
        if (input.startsWith(QLatin1Char('-')))
            return refuse(QStringLiteral("不能为负数。"));
        return refuse(format_.decimals == 0 ? QStringLiteral("只能输入整数。")
                                            : QStringLiteral("最多 %1 位小数。").arg(format_.decimals));
    }
    bool ok = false;
    parseNumber(input, format_, &ok);
    if (ok)
        return Acceptable;
    // Only an unfinished sign or point may stand; a number over the limit may not.
    if (input == QLatin1String("-") || input == QLatin1String(".") || input == QLatin1String("-."))
        return Intermediate;
    // Text that matches the pattern but still fails parsing reaches this line as over the limit.
    // For example, "1000000" against quantity()'s limit of 999999 is refused here.
    return refuse(QStringLiteral("不能大于 %1。").arg(format_.max.toString(format_.decimals)));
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
        return refuse(QStringLiteral("不能含有控制字符。"));
    // input.size() counts UTF-16 code units, so a character outside the Basic Multilingual Plane
    // counts as two toward the width.
    if (width_ > 0 && input.size() > width_)
        return refuse(QStringLiteral("最多 %1 个字符。").arg(width_));
    return Acceptable;
}

void holdTextWidth(QLineEdit *box, int width)
{
    // maxLength would cut a paste short without a word; the validator refuses it whole.
    box->setMaxLength(32767);
    // The validator is parented to the box, so the base constructor wires its refusal hint to this
    // box.
    box->setValidator(new PlainTextValidator(box, width));
}
