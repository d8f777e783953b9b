/*
 * Builds the stock-in-by-batch dialog and turns its boxes into a run of bill lines. plus adds a
 * count to a decimal digit string digit by digit, so numbers and cards of any length never pass
 * through a fixed-width integer. numberBatchLines uses it to count on from the first number and
 * card. confirm checks the required boxes, takes the whole part of the quantity as the count,
 * refuses the batch if any line outgrows its detail column, and only then hands the lines one by
 * one to the caller's addLine, closing with OK once all are taken.
 */
#include "number_add.h"

#include "app_context.h"
#include "dialogs.h"
#include "guard.h"
#include "keys.h"
#include "numeric_edit.h"
#include "schema/schema.h"
#include "widgets.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// digits + n in decimal, without leading zeros ("0" for zero).
QString plus(const QString &digits, qlonglong n)
{
    QString out;
    int carry = 0;
    QString add = QString::number(n);
    // Walks both strings from their last digit, summing each digit pair with the carry; the loop
    // goes on while either string has digits left or a carry remains, so "999" plus 1 gives
    // "1000".
    for (int i = digits.size() - 1, j = add.size() - 1; i >= 0 || j >= 0 || carry; --i, --j) {
        int d = carry;
        if (i >= 0)
            d += digits.at(i).digitValue();
        if (j >= 0)
            d += add.at(j).digitValue();
        // d is at most 9 + 9 + 1 = 19, so d % 10 is always one digit and d / 10 the next carry, 0
        // or 1.
        out.prepend(QChar(u'0' + d % 10));
        carry = d / 10;
    }
    // Strips the leading zeros the typed digits carried, e.g. "007" plus 1 gives "008" and then
    // "8"; numberBatchLines pads the result back to the width it needs.
    while (out.size() > 1 && out.startsWith(QLatin1Char('0')))
        out.remove(0, 1);
    return out.isEmpty() ? QStringLiteral("0") : out;
}

// Number and card boxes: digits only, as many as a number column holds; a
// refused edit says why at the box.
class DigitsValidator : public BoxValidator {
public:
    using BoxValidator::BoxValidator;
    // Accepts only ASCII digits and at most 25 of them; an empty box is Intermediate, so it can be
    // cleared but does not count as a finished value.
    State validate(QString &input, int &) const override
    {
        for (QChar c : input)
            if (c < u'0' || c > u'9')
                return refuse(QStringLiteral("只能输入数字。"));
        if (input.size() > 25)
            return refuse(QStringLiteral("最多 25 个字符。"));
        return input.isEmpty() ? Intermediate : Acceptable;
    }
};

// The validator is parented to the box, so it is deleted along with it.
QLineEdit *digitsBox(QWidget *parent, const char *name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setValidator(new DigitsValidator(box));
    return box;
}

} // namespace

QList<NumberBatchLine> numberBatchLines(const NumberBatch &b)
{
    QList<NumberBatchLine> out;
    const int width = 11 - int(b.prefix.trimmed().size());
    const QString card = b.firstCard.trimmed();
    for (int i = 0; i < b.count; ++i) {
        NumberBatchLine line;
        // The prefix is used as typed, untrimmed, while only its trimmed length sets the width.
        line.number = b.prefix + plus(b.firstNumber.trimmed(), i).rightJustified(width, QLatin1Char('0'));
        // The card keeps the typed card's width, so "0099" plus 1 gives "0100"; a sum that grows
        // wider, like "9999" plus 1 giving "10000", is not cut, and confirm checks it against the
        // card column.
        if (!card.isEmpty())
            line.sn = plus(card, i).rightJustified(int(card.size()), QLatin1Char('0'));
        out.append(line);
    }
    return out;
}

TFNumber_operation_add::TFNumber_operation_add(AppContext &app, AddLine addLine, QWidget *parent)
    : QDialog(parent), app_(app), addLine_(std::move(addLine))
{
    setObjectName(QStringLiteral("TFNumber_operation_add"));
    setWindowTitle(QStringLiteral("号码入库增加"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    holdTextWidth(Edit1, 24);
    Edit2 = digitsBox(this, "Edit2");
    Edit3 = digitsBox(this, "Edit3");
    Edit4 = new NumericEdit(NumberFormat::money(), this);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Edit5 = new NumericEdit(NumberFormat::quantity(), this);
    Edit5->setObjectName(QStringLiteral("Edit5"));
    OkButton = makeButton(this, QStringLiteral("OkButton"), QStringLiteral("确定"));
    CancelButton = makeButton(this, QStringLiteral("CancelButton"), QStringLiteral("取消"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("号码段："), Edit1);
    form->addRow(QStringLiteral("起始号码："), Edit2);
    form->addRow(QStringLiteral("起始卡号："), Edit3);
    form->addRow(QStringLiteral("单价："), Edit4);
    form->addRow(QStringLiteral("数量："), Edit5);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto *l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addLayout(buttons);

    // A click on 确定 and Enter in the quantity box, the last box in the form, both run confirm
    // through guard with the app's dialogs.
    connect(OkButton, &QPushButton::clicked, this, guard::slot(app_.dialogs, this, [this] { confirm(); }));
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *keys = FormKeys::install(this, FormKeys::Defaults);
    keys->bindEnter(Edit5, [this] { guard::run(app_.dialogs, this, [this] { confirm(); }); });
}

void TFNumber_operation_add::confirm()
{
    // The boxes that must not be empty, in form order; the first empty one is named and focused.
    // The unit price and the first card may stay empty.
    const struct {
        QLineEdit *box;
        const char *message;
    } required[] = {{Edit1, "请输入号码段。"}, {Edit2, "请输入起始号码。"}, {Edit5, "请输入数量。"}};
    for (const auto &r : required)
        if (r.box->text().trimmed().isEmpty()) {
            app_.dialogs.say(this, QString::fromUtf8(r.message));
            r.box->setFocus();
            return;
        }
    bool ok = false;
    const Money count = Edit5->value(&ok);
    // A quantity that does not parse only gets the focus here; no message is said by this code.
    if (!ok) {
        Edit5->setFocus();
        return;
    }
    // cost stays a null QVariant when the price box is empty, so every line is added without a
    // cost.
    QVariant cost;
    if (!Edit4->text().trimmed().isEmpty()) {
        const Money price = Edit4->value(&ok);
        if (!ok) {
            Edit4->setFocus();
            return;
        }
        cost = QVariant::fromValue(price);
    }
    // Integer division keeps only the whole part of the quantity; a count of zero or less yields
    // no lines, and confirm then accepts without adding any.
    const QList<NumberBatchLine> lines =
        numberBatchLines({Edit1->text(), Edit2->text(), Edit3->text(), int(count.raw() / Money::Scale)});
    // Counting on may carry into one more digit: refuse a batch whose numbers
    // or cards outgrow their columns before any line is added.
    const int numberWidth = schema::columnWidth(QStringLiteral("NumberBuyDetail"), QStringLiteral("Number"));
    const int cardWidth = schema::columnWidth(QStringLiteral("NumberBuyDetail"), QStringLiteral("SN"));
    for (const NumberBatchLine &line : lines) {
        if (const QString n = line.number.trimmed(); n.size() > numberWidth) {
            app_.dialogs.warn(this, QStringLiteral("号码段加起始号码得到号码“%1”，共%2个字符，号码最多%3个字符。")
                                        .arg(n).arg(n.size()).arg(numberWidth));
            Edit2->setFocus();
            return;
        }
        if (line.sn.size() > cardWidth) {
            app_.dialogs.warn(this, QStringLiteral("起始卡号加数量得到卡号“%1”，共%2个字符，卡号最多%3个字符。")
                                        .arg(line.sn).arg(line.sn.size()).arg(cardWidth));
            Edit3->setFocus();
            return;
        }
    }
    // A line addLine_ refuses stops the loop and leaves the dialog open; the lines already added
    // stay on the bill.
    for (const NumberBatchLine &line : lines)
        if (!addLine_(line, cost))
            return;
    accept();
}
