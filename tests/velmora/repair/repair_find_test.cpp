// The repair search on both engines: which bills each condition keeps, their
// order, two connections at once, and the window with its four viewers.
#include "repair_find_fixture.h"

#include "bill_viewer.h"
#include "dataset.h"
#include "dbgrid.h"
#include "report_preview.h"
#include "repair_windows.h"
#include "report_window.h"
#include "schema/schema.h"
#include "window_catalog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>

#include "date_range.h"

namespace {

using RepairFindTest = RepairFindFixture;

// Each expected entry is in found's "kind:number" form; the kind texts are the ones the search
// writes into 单据类型.
const QString kX1 = QStringLiteral("零件消耗单:X1"), kX2 = QStringLiteral("零件消耗单:X2"),
              kR1 = QStringLiteral("零件退件单:R1"), kS1 = QStringLiteral("送修单:S1"),
              kI1 = QStringLiteral("维修收入单:I1");

// A filter set holding one text condition; the cases show an inserted text counts as ticked even
// when it is empty.
ReportFilters typed(const char *key, const char *text)
{
    ReportFilters f;
    f.insertText(QString::fromLatin1(key), QString::fromUtf8(text));
    return f;
}

TEST_P(RepairFindTest, EachConditionKeepsTheKindsItDoesNotIgnore)
{
    allBills();
    // Rules the cases rely on: a condition applies only to kinds that have its column, so a ticket
    // drops the consumptions and goods filters spare S1 and I1; text matching ignores case (t1
    // finds T1) and trims spaces around a substring (" 供应商 " finds 供应商甲); the goods name "CABLE"
    // keeps no parts bill because their name is 数据线; number "1" drops only X2.
    const struct {
        const char *what;
        ReportFilters filters;
        QStringList bills;
    } cases[] = {
        // Every kind in the radio buttons' order, numbers ascending, a bill of two lines once.
        {"nothing ticked", {}, {kX1, kX2, kR1, kS1, kI1}},
        {"ticket leaves consumption out", typed("ticket", "t1"), {kR1, kS1, kI1}},
        {"ticket ticked but empty still leaves consumption out", typed("ticket", ""), {kR1, kS1, kI1}},
        {"ticket on the second line", typed("ticket", "T2"), {kS1, kI1}},
        {"partner ignored by consumption and income", typed("partner", "维修站"), {kX1, kX2, kS1, kI1}},
        {"partner of the return", typed("partner", " 供应商 "), {kX1, kX2, kR1, kI1}},
        {"model ignored by the parts bills", typed("model", "e71"), {kX1, kX2, kR1, kS1, kI1}},
        {"model of no handset sent or charged", typed("model", "V3"), {kX1, kX2, kR1}},
        {"goods number its own column", typed("goodsNumber", "screen"), {kX1, kR1, kS1, kI1}},
        {"goods name its own column", typed("goodsName", "数据线"), {kX2, kR1, kS1, kI1}},
        {"goods name is not the number", typed("goodsName", "CABLE"), {kS1, kI1}},
        {"warehouse ignored by the sent bill and income", typed("store", "二仓"), {kX1, kS1, kI1}},
        {"handler", typed("handler", "李四"), {kX1, kR1}},
        {"number", typed("number", "1"), {kX1, kR1, kS1, kI1}},
        {"radio: consumption", kindChosen(0), {kX1, kX2}},
        {"radio: return", kindChosen(1), {kR1}},
        {"radio: sent for repair", kindChosen(2), {kS1}},
        {"radio: income", kindChosen(3), {kI1}},
    };
    // Each case compares the whole list, so both membership and order are checked.
    for (const auto &c : cases)
        EXPECT_EQ(found(c.filters), c.bills) << c.what;

    // Consumption chosen and a ticket ticked: no kind left, an empty list.
    ReportFilters none = kindChosen(0);
    // A ticket condition, even empty, excludes consumption, and the radio allows only consumption,
    // so no kind is left to search.
    none.insertText(QStringLiteral("ticket"), QString());
    EXPECT_TRUE(found(none).isEmpty());
}

TEST_P(RepairFindTest, DatesCoverWholeDaysOnEachKindsOwnDate)
{
    allBills();
    ReportFilters f;
    // Today to today must include bills stamped with today's time of day, and each kind is
    // filtered on its own date column; X1, dated yesterday, falls out.
    f.insertDates(QStringLiteral("dates"), DateRange{today.date(), today.date()});
    EXPECT_EQ(found(f), (QStringList{kX2, kR1, kS1, kI1}));
    f.insertDates(QStringLiteral("dates"), DateRange{today.date().addDays(-1), today.date().addDays(-1)});
    EXPECT_EQ(found(f), QStringList{kX1});
}

TEST_P(RepairFindTest, HostileTextMatchesLiterallyAndNeverFails)
{
    allBills();
    // A bill whose number holds a quote, both LIKE wildcards and a backslash, so literal matching
    // can be told apart from wildcard matching.
    consumption("X%_'\\", today, 1, "E1", {{"CABLE", 1, 1}});
    // Every text filter is tried with each special text and must not throw; for the number filter
    // any row found must be the odd bill, since "_" or "%" read as wildcards would match every
    // number.
    for (const char *key : {"number", "ticket", "handler", "partner", "model", "goodsNumber", "goodsName", "store"})
        for (const char *text : {"'", "%", "_", "\\", "%_'\\"}) {
            QStringList rows;
            EXPECT_NO_THROW(rows = found(typed(key, text))) << key << " " << text;
            if (QLatin1String(key) == QLatin1String("number")) {
                for (const QString &r : rows)
                    EXPECT_EQ(r, QStringLiteral("零件消耗单:X%_'\\")) << text;
            }
        }
}

TEST_P(RepairFindTest, TwoConnectionsSearchingAtOnceEachSeeTheirOwn)
{
    allBills();
    // Listed before searching, so the final check can prove the search created no working table on
    // either connection.
    const QStringList tablesBefore = schema::existingTables(app->db());
    std::unique_ptr<Database> other = app->scratch.connectAgain();
    // One workstation's search is still open in its transaction while the other's runs.
    app->db().begin();
    EXPECT_EQ(found(kindChosen(2)), QStringList{kS1});
    EXPECT_EQ(found(typed("goodsName", "屏幕"), other.get()), (QStringList{kX1, kR1, kS1, kI1}));
    EXPECT_EQ(found(kindChosen(2)), QStringList{kS1});
    app->db().commit();
    EXPECT_EQ(found(typed("goodsName", "屏幕"), other.get()), (QStringList{kX1, kR1, kS1, kI1}));
    // Nothing written: no working table appeared.
    EXPECT_EQ(schema::existingTables(app->db()), tablesBefore);
}

TEST_P(RepairFindTest, WindowListsOneRowPerBillAndSaysWhenNothingMatches)
{
    allBills();
    // The main window's command opens it.
    WindowCatalog catalog;
    registerRepairWindows(catalog);
    ASSERT_TRUE(catalog.hasWindow(QStringLiteral("维修通用查找")));
    // The catalog's factory takes the context and a null parent; the unique_ptr owns the window it
    // returns.
    std::unique_ptr<QWidget> opened(catalog.window(QStringLiteral("维修通用查找"))(app->ctx, nullptr));
    EXPECT_EQ(opened->windowTitle(), QStringLiteral("维修通用查找"));

    // Built directly from repairFindReport so the test can reach its filters, summary and buttons.
    TFReport w(app->ctx, repairFindReport());
    w.show();
    EXPECT_EQ(w.objectName(), QStringLiteral("TFMaintain_find"));
    EXPECT_EQ(w.filter(u"kind")->radios.size(), 4);
    EXPECT_EQ(w.filter(u"kind")->radios.at(3)->text(), QStringLiteral("维修收入单"));
    EXPECT_FALSE(w.filter(u"kind")->check->isChecked());
    // Dates start ticked at today to today, so the first run lists today's bills only: X2, R1, S1
    // and I1, not X1.
    EXPECT_TRUE(w.filter(u"dates")->dates->ticked());
    EXPECT_EQ(w.filter(u"dates")->dates->from(), today.date());
    EXPECT_EQ(w.filter(u"dates")->dates->to(), today.date());
    // 二仓 sits at index 1 in the store combo.
    EXPECT_EQ(w.filter(u"store")->combo->findText(QStringLiteral("二仓")), 1);

    w.run();
    ASSERT_TRUE(w.summary->isActive());
    QStringList listed;
    for (int r = 0; r < w.summary->recordCount(); ++r)
        listed << sqlvalue::toString(w.summary->valueAt(r, w.summary->fieldIndex(QStringLiteral("单据号"))));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("X2"), QStringLiteral("R1"), QStringLiteral("S1"), QStringLiteral("I1")}));
    // A run that finds rows asks no dialog.
    EXPECT_TRUE(app->dialogs.asked.isEmpty());

    // Model "nothing" with the sent-for-repair kind matches no bill, so the run must report it and
    // leave 单据资料 disabled.
    w.filter(u"model")->check->setChecked(true);
    w.filter(u"model")->edit->setText(QStringLiteral("nothing"));
    w.filter(u"kind")->check->setChecked(true);
    w.filter(u"kind")->radios.at(2)->setChecked(true);
    w.run();
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("没有符合条件的记录。"));
    EXPECT_EQ(app->dialogs.asked.last().icon, MsgIcon::Information);
    EXPECT_FALSE(w.button(u"DetailButton")->isEnabled());
}

// What a viewer showed when it was opened.
struct Shown {
    QString name, caption;
    QStringList header; // the header grid's one row
    // Stays -1 unless the viewer handler ran and counted its lines.
    int lines = -1;
    QString printed;
};

TEST_P(RepairFindTest, EachKindOpensItsViewerWithHeaderRowAndLines)
{
    allBills();
    TFReport w(app->ctx, repairFindReport());
    w.show();
    // With dates unticked all five bills are listed in the search's order X1, X2, R1, S1, I1,
    // which is what the case rows index.
    w.filter(u"dates")->check->setChecked(false);
    w.run();
    ASSERT_EQ(w.summary->recordCount(), 5);

    // The header list keeps visible, non-calculated, non-empty texts without a colon; row 0 comes
    // last so a second consumption viewer shows its own bill.
    const struct {
        int row;
        const char *name, *caption;
        QStringList header;
        int lines;
        const char *printed; // a text the print holds from the header and one from the lines
        const char *printedLine;
    } cases[] = {
        {1, "Tdjzl1_Form", "单据资料[零件消耗单]",
         {QStringLiteral("X2"), QStringLiteral("门市"), QStringLiteral("张三")}, 2, "消耗仓库：门市", "70.00"},
        {2, "Tdjzl2_Form", "单据资料[零件退件单]",
         {QStringLiteral("R1"), QStringLiteral("门市"), QStringLiteral("Z01"), QStringLiteral("供应商甲"),
          QStringLiteral("李四"), QStringLiteral("现金"), QStringLiteral("坏件")},
         2, "供应商：供应商甲", "120.00"},
        {3, "Tdjzl3_Form", "单据资料[送修单]", {QStringLiteral("S1"), QStringLiteral("维修站"), QStringLiteral("张三")}, 2,
         "往来单位：维修站", "不开机"},
        {4, "Tdjzl5_Form", "单据资料[维修收入单]", {QStringLiteral("I1"), QStringLiteral("网点一"), QStringLiteral("张三")},
         2, "服务网点：网点一", "80.00"},
        // The same kind again: a fresh viewer, the kind named once in its caption.
        {0, "Tdjzl1_Form", "单据资料[零件消耗单]", {QStringLiteral("X1"), QStringLiteral("二仓"), QStringLiteral("李四")}, 1,
         "消耗仓库：二仓", "屏幕"},
    };
    for (const auto &c : cases) {
        // The viewer, then its print preview from within it.
        Shown shown;
        // Handlers are queued in order: this one takes the bill viewer, and its print() opens the
        // preview the next handler reads.
        app->dialogs.onDialog([&](QDialog *d) {
            auto *v = qobject_cast<TFBillViewer *>(d);
            // Any other dialog is answered 0 and skipped.
            if (!v)
                return 0;
            shown.name = v->objectName();
            shown.caption = v->windowTitle();
            if (v->header() && v->header()->recordCount() == 1)
                for (int f = 0; f < v->header()->fields().size(); ++f)
                    if (v->header()->fields().at(f).visible && !v->header()->fields().at(f).calculated)
                        if (const QString t = v->header()->displayText(0, f); !t.isEmpty() && !t.contains(u':'))
                            shown.header << t;
            shown.lines = v->lines()->recordCount();
            v->print();
            return 0;
        });
        app->dialogs.onDialog([&](QDialog *d) {
            // Cast without a check: the dialog after the viewer is expected to be the print
            // preview.
            shown.printed = static_cast<TFfrPrview *>(d)->report()->document().toPlainText();
            return 0;
        });
        w.summary->moveTo(c.row);
        // A double click on a row does what 单据资料 does.
        if (c.row == 4)
            emit w.SummaryGrid->cellDoubleClicked(QStringLiteral("单据号"));
        else
            w.runRowButton(u"DetailButton");
        EXPECT_EQ(shown.name, QLatin1String(c.name));
        EXPECT_EQ(shown.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(shown.header, c.header) << c.name;
        EXPECT_EQ(shown.lines, c.lines) << c.name;
        EXPECT_TRUE(shown.printed.contains(QString::fromUtf8(c.printed))) << shown.printed.toStdString();
        EXPECT_TRUE(shown.printed.contains(QString::fromUtf8(c.printedLine))) << shown.printed.toStdString();
    }
    // Every queued handler was used, so each row opened exactly one viewer and one preview.
    EXPECT_FALSE(app->dialogs.pendingAnswers());
}

TEST_P(RepairFindTest, ViewerShowsTheDateBackOnlyForAHandsetBack)
{
    sendBill();
    // Registration must come before billViewerKind, which looks up the sent-for-repair viewer.
    registerRepairViewers();
    TFBillViewer v(app->ctx, *billViewerKind(SendViewer), {{QStringLiteral("单据号"), QStringLiteral("S1")}});
    ASSERT_EQ(v.lines()->recordCount(), 2);
    // Both lines store a ReturnDate, but only the 已返回 line shows one.
    EXPECT_FALSE(v.lines()->valueAt(0, v.lines()->fieldIndex(QStringLiteral("ReturnDate"))).isNull());
    EXPECT_TRUE(v.lines()->valueAt(1, v.lines()->fieldIndex(QStringLiteral("ReturnDate"))).isNull());
    EXPECT_EQ(v.lines()->field(QStringLiteral("IMEI")).label(), QStringLiteral("IMEI号/机械序号"));
    // The viewer hides export and the number box but shows the header grid.
    EXPECT_FALSE(v.ExportButton->isVisibleTo(&v));
    EXPECT_FALSE(v.Enumber->isVisibleTo(&v));
    EXPECT_TRUE(v.headerGrid()->isVisibleTo(&v));
}

// Instantiates the suite once per engine.
VELMORA_ON_BOTH_ENGINES(RepairFindTest);

} // namespace
