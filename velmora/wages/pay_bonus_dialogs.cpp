/*
 * One dialog class asks three commission questions, chosen by Kind: compute by quantity, compute
 * by rate, and open a month. Kind indexes the name and caption tables. The date pickers are built
 * for every kind except Open, and the radio pair for every kind except Amount. Widgets that are
 * not built stay null, and choice() tests for them before reading. AskCommissionPeriod runs the
 * dialog through the dialog service and returns choice() only on accept.
 */
#include "pay_bonus_dialogs.h"

#include "app_context.h"
#include "dialogs.h"
#include "keys.h"
#include "widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QDateEdit *dateBox(QWidget *parent, const QString &name, const QDate &date)
{
    auto *e = new QDateEdit(date, parent);
    e->setObjectName(name);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return e;
}

QRadioButton *radio(QWidget *parent, const QString &name, const QString &text)
{
    auto *r = new QRadioButton(text, parent);
    r->setObjectName(name);
    return r;
}

} // namespace

TFPay_period::TFPay_period(AppContext &app, Kind kind, QWidget *parent) : QDialog(parent)
{
    // Both tables are indexed by int(kind), so their order must follow Kind: Amount, Rate, Open.
    static const char *names[] = {"TFPay_amount", "TFPay_rate", "TFPay_open"};
    static const char *captions[] = {"按数量计算", "按提成率计算", "打开提成工资表"};
    setObjectName(QString::fromLatin1(names[int(kind)]));
    setWindowTitle(QString::fromUtf8(captions[int(kind)]));
    const QDate today = app.clock.now().date();

    auto *l = new QVBoxLayout(this);
    auto *month = new QHBoxLayout;
    month->addWidget(new QLabel(QStringLiteral("提成月份："), this));
    YearBox = new QComboBox(this);
    YearBox->setObjectName(QStringLiteral("ComboBox1"));
    // The list runs from today's year minus two to plus two, so index 2 is today's year.
    for (int y = today.year() - 2; y <= today.year() + 2; ++y)
        YearBox->addItem(QString::number(y));
    YearBox->setCurrentIndex(2);
    MonthBox = new QComboBox(this);
    MonthBox->setObjectName(QStringLiteral("ComboBox2"));
    for (int m = 1; m <= 12; ++m)
        MonthBox->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    // The month combo index is the month minus one; choice() adds the one back.
    MonthBox->setCurrentIndex(today.month() - 1);
    month->addWidget(YearBox);
    month->addWidget(new QLabel(QStringLiteral("年"), this));
    month->addWidget(MonthBox);
    month->addWidget(new QLabel(QStringLiteral("月"), this));
    month->addStretch();
    l->addLayout(month);

    // Open has no dates, so choice() leaves the period's from and to at their defaults.
    if (kind != Kind::Open) {
        auto *dates = new QHBoxLayout;
        dates->addWidget(new QLabel(QStringLiteral("提成日期："), this));
        DateTimePicker1 = dateBox(this, QStringLiteral("DateTimePicker1"), today.addDays(-30));
        DateTimePicker2 = dateBox(this, QStringLiteral("DateTimePicker2"), today);
        dates->addWidget(DateTimePicker1);
        dates->addWidget(new QLabel(QStringLiteral("—>"), this));
        dates->addWidget(DateTimePicker2);
        l->addLayout(dates);
    }
    if (kind != Kind::Amount) {
        // Only Open gives the group a title; the rate question shows the pair untitled.
        auto *group = new QGroupBox(kind == Kind::Open ? QStringLiteral("打开方式") : QString(), this);
        group->setObjectName(QStringLiteral("RadioGroup1"));
        auto *g = new QHBoxLayout(group);
        RadioButton1 = radio(group, QStringLiteral("RadioButton1"),
                             kind == Kind::Open ? QStringLiteral("按数量方式打开") : QStringLiteral("按销售额计算"));
        RadioButton2 = radio(group, QStringLiteral("RadioButton2"),
                             kind == Kind::Open ? QStringLiteral("按提成率方式打开") : QStringLiteral("按利润计算"));
        // The first option is checked from the start, so an untouched dialog yields the sales base
        // and the quantity view.
        RadioButton1->setChecked(true);
        g->addWidget(RadioButton1);
        g->addWidget(RadioButton2);
        l->addWidget(group);
    }

    Button1 = makeButton(this, QStringLiteral("Button1"), QStringLiteral("确定"));
    Button2 = makeButton(this, QStringLiteral("Button2"), QStringLiteral("取消"));
    l->addLayout(buttonRow(Button1, Button2));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    FormKeys::install(this, FormKeys::Defaults);
}

CommissionChoice TFPay_period::choice() const
{
    CommissionChoice c;
    c.period.year = YearBox->currentText().toInt();
    c.period.month = MonthBox->currentIndex() + 1;
    // The two pickers are always built together, so testing the first is enough for both.
    if (DateTimePicker1) {
        c.period.from = DateTimePicker1->date();
        c.period.to = DateTimePicker2->date();
    }
    // One radio drives two fields. For Rate, the second option means the profit base. For Open, it
    // means the rate view. For Amount there are no radios, which gives the sales base and the
    // quantity view. Each caller reads only the field that matters to it.
    const bool second = RadioButton2 && RadioButton2->isChecked();
    c.base = second ? wages::CommissionBase::Profit : wages::CommissionBase::Amount;
    c.rateView = second;
    return c;
}

std::optional<CommissionChoice> AskCommissionPeriod(AppContext &app, QWidget *parent, TFPay_period::Kind kind)
{
    TFPay_period dlg(app, kind, parent);
    // Cancel and Escape both come back as a rejected result, which becomes nullopt here.
    if (app.dialogs.exec(&dlg) != QDialog::Accepted)
        return std::nullopt;
    return dlg.choice();
}
