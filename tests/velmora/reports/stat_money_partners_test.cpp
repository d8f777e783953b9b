// 往来统计 and its 往来限额 on both engines, and what every money statistic
// says when nothing matches or a statement fails.
#include "stat_money_fixture.h"

#include "date_range.h"
#include "dbgrid.h"
#include "numeric_edit.h"
#include "report_chart.h"
#include "report_preview.h"
#include "stat_money.h"
#include "stat_money_limitation.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextDocument>

namespace
{

// Fixture for the partner report. It seeds the partners' balances and reads the summary and the
// three total labels in a fixed shape.
class PartnerTest : public MoneyStatTest
{
protected:
    void SetUp() override
    {
        // The base setup runs first, so the partners and accounts already exist when their
        // balances are overwritten.
        MoneyStatTest::SetUp();
        // K1 is owed 100, K2 is owed by the shop 30, K3 neither; a system partner never counts.
        app->db().exec(QStringLiteral("UPDATE Client SET FactCost = CASE ClientID WHEN 'K1' THEN 100 WHEN 'K2' THEN 30 "
                                      "WHEN '1000' THEN 999 ELSE 0 END"));
    }
    // Four fields per row: id, kind, balance and limit, for example "K1|应收|100.00|.00".
    QStringList partners(TFReport &w)
    {
        return shown(*w.summary, {QStringLiteral("ClientID"), QStringLiteral("CostTypeName"), QStringLiteral("FactCost"),
                                  QStringLiteral("ClientUpper")});
    }
    // Payable, receivable and difference, in that order; first() is the payable total.
    QStringList labels(TFReport &w)
    {
        return {w.label(u"PayableLabel")->text(), w.label(u"ReceivableLabel")->text(), w.label(u"DifferenceLabel")->text()};
    }
    // Reads the stored limit straight from Client, so the check does not depend on the grid being
    // refreshed.
    Money upperOf(const char *clientId)
    {
        return Money::fromVariant(app->db().scalar(QStringLiteral("SELECT ClientUpper FROM Client WHERE ClientID = :c"),
                                                   {{QStringLiteral("c"), QString::fromLatin1(clientId)}}));
    }
};

// Totals of the seeded balances: 30 owed by the shop, 100 owed to it, and 100 − 30 = 70 as the
// difference.
const QStringList kTotals{QStringLiteral("应付款总额：30.00"), QStringLiteral("应收款总额：100.00"),
                          QStringLiteral("差额：70.00")};

TEST_P(PartnerTest, TheListAndTotalsOnOpeningAndTheFilters)
{
    // This report lists as soon as it opens, so its rows are checked before any run.
    TFReport w(app->ctx, reciprocationReport());
    w.show();
    EXPECT_EQ(partners(w), (QStringList{"K1|应收|100.00|.00", "K2|应付|30.00|.00", "K3|应付|.00|.00"}));
    EXPECT_EQ(labels(w), kTotals);

    // Ticking the kind chooses 应收; the totals keep both kinds.
    ReportPanel::FilterWidgets *kind = w.filter(u"kind");
    EXPECT_FALSE(kind->radios[0]->isChecked() || kind->radios[1]->isChecked());
    // Ticking the kind box selects the first radio by itself, which is why the list narrows to 应收
    // without a radio being clicked.
    kind->check->setChecked(true);
    EXPECT_TRUE(kind->radios[0]->isChecked());
    w.run();
    EXPECT_EQ(partners(w), QStringList{"K1|应收|100.00|.00"});
    EXPECT_EQ(labels(w), kTotals);
    kind->radios[1]->setChecked(true);
    w.run();
    EXPECT_EQ(partners(w), (QStringList{"K2|应付|30.00|.00", "K3|应付|.00|.00"}));
    // Unticking clears both radios again.
    kind->check->setChecked(false);
    EXPECT_FALSE(kind->radios[0]->isChecked() || kind->radios[1]->isChecked());

    // Conditions that do narrow the totals.
    const struct {
        // key names the filter; typed is the input, which goes to the text edit or to the low
        // bound, whichever the filter has.
        const char *key, *typed;
        QStringList rows;
        QString payable;
    } cases[] = {{"nonzero", "", {"K1|应收|100.00|.00", "K2|应付|30.00|.00"}, "应付款总额：30.00"},
                 {"name", "100%_", {"K2|应付|30.00|.00"}, "应付款总额：30.00"},
                 {"id", "K1", {"K1|应收|100.00|.00"}, "应付款总额：0.00"},
                 {"balance", "50", {"K1|应收|100.00|.00"}, "应付款总额：0.00"}};
    // Each case ticks its filter, runs and unticks it again, so no case carries over into the
    // next. In the name case the typed % and _ match only as text, so only K2, named 100%_供应, is
    // listed. In the balance case a bound of 50 keeps K1 with its 100.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        ReportPanel::FilterWidgets *f = w.filter(QString::fromLatin1(c.key));
        f->check->setChecked(true);
        // nonzero takes no input, so it has neither a text edit nor a low bound.
        if (f->edit)
            f->edit->setText(QString::fromUtf8(c.typed));
        if (f->low)
            f->low->setText(QString::fromLatin1(c.typed));
        w.run();
        EXPECT_EQ(partners(w), c.rows);
        EXPECT_EQ(labels(w).first(), c.payable);
        f->check->setChecked(false);
    }
    // None of the filter runs may have raised a message.
    EXPECT_TRUE(app->dialogs.asked.isEmpty()) << app->dialogs.lastText().toStdString();

    // Printed with the kind as shown and the totals.
    w.run();
    QString printed;
    app->dialogs.onDialog([&](QDialog *d) {
        printed = static_cast<TFfrPrview *>(d)->report()->document().toPlainText();
        return 0;
    });
    // The dialog hook reads the preview's plain text and returns 0 in place of showing the
    // preview.
    w.print();
    EXPECT_TRUE(printed.contains(QStringLiteral("应付款总额：30.00")) && printed.contains(QStringLiteral("应收")))
        << printed.toStdString();
}

TEST_P(PartnerTest, TheLimitIsSetWithFullRightsOnlyAndTheListKeepsThePartner)
{
    TFReport w(app->ctx, reciprocationReport());
    w.show();
    // Rights are withdrawn after the window is shown, and the button follows the change.
    w.setFullRights(false);
    EXPECT_FALSE(w.button(u"LimitButton")->isEnabled());
    // Firing the disabled button still reaches the rights check and gives its message.
    w.runRowButton(u"LimitButton");
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("对不起，你只有查询权。"));
    // Partner 1000 is refused before any dialog opens, so dialogsShown stays empty.
    EXPECT_FALSE(EditClientLimit(app->ctx, &w, QStringLiteral("1000")));
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("系统默认的单位不能进行往来限额。"));
    EXPECT_TRUE(app->dialogs.dialogsShown.isEmpty());

    w.setFullRights(true);
    w.summary->moveTo(1); // K2
    // The hook checks that the name field is read-only, types 5000 and presses Return to save.
    app->dialogs.onDialog([](QDialog *d) {
        auto *dlg = static_cast<TFStat_limitation *>(d);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("往来限额"));
        EXPECT_EQ(dlg->NameEdit->text(), QStringLiteral("100%_供应"));
        EXPECT_TRUE(dlg->NameEdit->isReadOnly());
        dlg->UpperEdit->setText(QStringLiteral("5000"));
        QTest::keyClick(dlg->UpperEdit, Qt::Key_Return);
        return -1;
    });
    w.runRowButton(u"LimitButton");
    EXPECT_EQ(upperOf("K2"), Money::fromUnits(5000));
    // After the save the current row is still K2, and the list shows its new limit as 5,000.00.
    EXPECT_EQ(w.summary->text(QStringLiteral("ClientID")), QStringLiteral("K2"));
    EXPECT_EQ(partners(w).value(1), QStringLiteral("K2|应付|30.00|5,000.00"));

    // Esc leaves the limit as it was.
    app->dialogs.onDialog([](QDialog *d) {
        // Escape after typing 1 throws the edit away, so the stored limit stays 5000.
        auto *dlg = static_cast<TFStat_limitation *>(d);
        dlg->UpperEdit->setText(QStringLiteral("1"));
        QTest::keyClick(dlg->UpperEdit, Qt::Key_Escape);
        return -1;
    });
    w.runRowButton(u"LimitButton");
    EXPECT_EQ(upperOf("K2"), Money::fromUnits(5000));

    // A save the database refuses is said; the dialog stays with the amount typed.
    w.summary->moveTo(2); // K3, deleted meanwhile
    // Message count taken beforehand, so that exactly one new message can be checked.
    const qsizetype before = app->dialogs.asked.size();
    app->dialogs.onDialog([this](QDialog *d) {
        auto *dlg = static_cast<TFStat_limitation *>(d);
        dlg->UpperEdit->setText(QStringLiteral("700"));
        // K3 is deleted while the dialog is open, between choosing the row and saving, so the save
        // cannot find the partner.
        app->db().exec(QStringLiteral("DELETE FROM Client WHERE ClientID = 'K3'"));
        dlg->OkButton->click();
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->UpperEdit->text(), QStringLiteral("700"));
        // After the refused save the dialog is still visible and keeps 700; the hook then closes
        // it as rejected.
        return int(QDialog::Rejected);
    });
    w.runRowButton(u"LimitButton");
    ASSERT_EQ(app->dialogs.asked.size(), before + 1);
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("该信息正被其它表单使用或网络出现故障，不能保存。"));
    // Only K1 and K2 remain listed once K3 is gone.
    EXPECT_EQ(partners(w).size(), 2);
}

// Every money statistic: nothing matching says nothing; a statement that
// fails (summary, chart or detail) says the server's message.
using MoneyMessagesTest = MoneyStatTest;

// Pairs a report's name, used as the trace label, with the function that describes it.
struct Window {
    const char *name;
    ReportDef (*describe)();
};
const Window kWindows[] = {{"收支对比", balanceReport}, {"资金帐户", accountReport}, {"往来统计", reciprocationReport}};

// One bill exists, so an empty result comes from the filter or the dates and not from an empty
// database.
TEST_P(MoneyMessagesTest, NothingMatchingSaysNothingAndAFailureSaysTheServersMessage)
{
    goodsBill(1, "P1", at(0, 9), "30");
    for (const Window &win : kWindows) {
        SCOPED_TRACE(win.name);
        {
            TFReport w(app->ctx, win.describe());
            w.show();
            // Reports that have an id filter are emptied with an unknown partner; the others with
            // a date nine days back.
            if (auto *id = w.filter(u"id")) {
                id->check->setChecked(true);
                id->edit->setText(QStringLiteral("无此单位"));
            } else {
                w.filter(u"dates")->dates->setDates(day.addDays(-9), day.addDays(-9));
            }
            w.run();
            // An empty result still leaves the summary active and asks no message.
            EXPECT_TRUE(w.summary->isActive());
            EXPECT_TRUE(app->dialogs.asked.isEmpty()) << app->dialogs.lastText().toStdString();
        }
        // Each statement of the window broken in turn.
        const ReportDef def = win.describe();
        QList<ReportDef> broken;
        // Wraps the statement's SQL as a subquery filtered on a column that does not exist, so it
        // fails at the server with that column's name in the message; an empty SQL stays empty.
        const auto breakIt = [](Statement s) {
            if (!s.sql.isEmpty())
                s.sql = QStringLiteral("SELECT * FROM (") + s.sql + QStringLiteral(") X WHERE NoSuchColumn = 1");
            return s;
        };
        // One broken copy is made for each page that has a list statement, then one for each
        // grouping.
        for (int p = 0; p < def.pages.size(); ++p)
            if (def.pages[p].list.statement) {
                ReportDef d = def;
                d.pages[p].list.statement = [breakIt, build = def.pages[p].list.statement](const ReportQuery &q) {
                    return breakIt(build(q));
                };
                broken << d;
            }
        for (int g = 0; g < def.groupings.size(); ++g) {
            ReportDef d = def;
            d.groupings[g].build = [breakIt, build = def.groupings[g].build](TFData &data, const ReportFilters &f) {
                return breakIt(build(data, f));
            };
            broken << d;
        }
        // The count assumes that, when groupings exist, exactly one page has no list statement.
        // For example, three pages and two groupings give 3 − 1 + 2 = 4 copies.
        EXPECT_EQ(broken.size(), int(def.pages.size() - (def.groupings.isEmpty() ? 0 : 1) + def.groupings.size()));
        for (const ReportDef &d : broken) {
            // The trace is the copy's index, taken from its distance to the start of the list.
            SCOPED_TRACE(&d - broken.constData());
            app->dialogs.asked.clear();
            TFReport w(app->ctx, d);
            w.show(); // 往来统计 lists on opening
            // A report that searches on opening has already run its statements in show, so run is
            // called only for the others.
            if (!d.onOpening.runSearch)
                w.run();
            ASSERT_EQ(app->dialogs.asked.size(), 1) << app->dialogs.texts().join(QLatin1Char('/')).toStdString();
            // Compared without regard to case, because the server's message may spell the column
            // name in a different case.
            EXPECT_TRUE(app->dialogs.lastText().contains(QStringLiteral("nosuchcolumn"), Qt::CaseInsensitive))
                << app->dialogs.lastText().toStdString();
        }
        // Cleared before the next window, so its empty-result check starts from no messages.
        app->dialogs.asked.clear();
    }
}

// Each suite runs once on each database engine.
VELMORA_ON_BOTH_ENGINES(PartnerTest);
VELMORA_ON_BOTH_ENGINES(MoneyMessagesTest);

} // namespace
