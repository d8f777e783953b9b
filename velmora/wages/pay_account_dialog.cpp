/*
 * Asks which month a wage sheet is computed for or opened from, and for a computation the first
 * and last dates of its period. The constructor builds year and month combos set to today, a date
 * row that is visible only for Compute, and 确定 and 取消 buttons wired to accept and reject. chosen()
 * reads the widgets back into a SheetMonth once the dialog has closed.
 */
#include "pay_account_dialog.h"

#include "keys.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Date fields with a pop-up calendar, shown as year-month-day.
QDateEdit *dateEdit(QWidget *parent, const QString &name, const QDate &date)
{
    auto *e = new QDateEdit(date, parent);
    e->setObjectName(name);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return e;
}

// Not auto-default, so Enter does not press whichever button last had the focus.
QPushButton *button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFPay_account::TFPay_account(Purpose purpose, const QDate &today, QWidget *parent) : QDialog(parent), purpose_(purpose)
{
    setObjectName(QStringLiteral("TFPay_account"));
    setWindowTitle(purpose == Purpose::Compute ? QStringLiteral("生成/计算") : QStringLiteral("打开"));

    YearBox = new QComboBox(this);
    YearBox->setObjectName(QStringLiteral("YearBox"));
    // The list runs from today's year minus two to plus two, so index 2 is always today's year.
    for (int y = today.year() - 2; y <= today.year() + 2; ++y)
        YearBox->addItem(QString::number(y));
    YearBox->setCurrentIndex(2);
    MonthBox = new QComboBox(this);
    MonthBox->setObjectName(QStringLiteral("MonthBox"));
    for (int m = 1; m <= 12; ++m)
        MonthBox->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    MonthBox->setCurrentIndex(today.month() - 1);

    DateRow = new QWidget(this);
    DateRow->setObjectName(QStringLiteral("DateRow"));
    // The default period is the thirty days up to today.
    BeginDate = dateEdit(DateRow, QStringLiteral("BeginDate"), today.addDays(-30));
    EndDate = dateEdit(DateRow, QStringLiteral("EndDate"), today);
    auto *dates = new QHBoxLayout(DateRow);
    dates->setContentsMargins(0, 0, 0, 0);
    dates->addWidget(new QLabel(QStringLiteral("工资日期："), DateRow));
    dates->addWidget(BeginDate);
    dates->addWidget(new QLabel(QStringLiteral("—>"), DateRow));
    dates->addWidget(EndDate);
    // The date row is built for both purposes and only hidden when opening, so BeginDate and
    // EndDate are never null.
    DateRow->setVisible(purpose == Purpose::Compute);

    auto *month = new QHBoxLayout;
    month->addWidget(new QLabel(QStringLiteral("工资月份："), this));
    month->addWidget(YearBox);
    month->addWidget(MonthBox);
    month->addStretch();

    OkButton = button(this, QStringLiteral("OkButton"), QStringLiteral("确定"));
    CancelButton = button(this, QStringLiteral("CancelButton"), QStringLiteral("取消"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(month);
    layout->addWidget(DateRow);
    layout->addLayout(buttons);

    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    FormKeys::install(this, FormKeys::Defaults); // Esc cancels
}

wages::SheetMonth TFPay_account::chosen() const
{
    // The year is parsed from the combo text and the month is the index plus one. from and to stay
    // default-constructed unless the purpose is Compute, so the dates are ignored when opening.
    wages::SheetMonth m{YearBox->currentText().toInt(), MonthBox->currentIndex() + 1, {}, {}};
    if (purpose_ == Purpose::Compute) {
        m.from = BeginDate->date();
        m.to = EndDate->date();
    }
    return m;
}
