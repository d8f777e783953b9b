// 工资表 as a user drives it, on both engines: the sheet made for a month and
// computed from what is typed, an archived month replaced only by 保存, 打开
// and 查找 from the archive, 删除, the close question, query rights, two
// workstations' sheets apart, and the print of the shown columns.
#include "dataset.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "numeric_edit.h"
#include "pay_account_dialog.h"
#include "pay_list_window.h"
#include "print_grid.h"
#include "report_panel.h"
#include "report_preview.h"
#include "testapp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QDateEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>

// Readable failures.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Captions of the visible columns only, in model order, so hidden item columns drop out of the
// comparison.
QStringList headings(DBGrid *grid)
{
    QStringList out;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->view()->isColumnHidden(c))
            out << grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return out;
}

// The columns with every item shown: the totals lead, the entered items follow.
const QStringList kAllHeadings{
    QStringLiteral("行号"),     QStringLiteral("员工代号"), QStringLiteral("员工姓名"), QStringLiteral("部门"),
    QStringLiteral("职务"),     QStringLiteral("应发工资"), QStringLiteral("实发工资"), QStringLiteral("基本工资"),
    QStringLiteral("岗位工资"), QStringLiteral("提成工资"), QStringLiteral("奖金"),     QStringLiteral("补贴"),
    QStringLiteral("加班费"),   QStringLiteral("扣款"),     QStringLiteral("社会保险"), QStringLiteral("个人所得税")};

} // namespace

// Each test runs once per database engine on a fresh TestApp with one department, one duty and two
// clerks.
class PayListTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        app = std::make_unique<TestApp>(GetParam());
        // A01 has a department and a duty and A02 neither, so the department and duty filters find
        // only A01's rows. AffairID is read back because the insert does not give it.
        db().exec(QStringLiteral("INSERT INTO CompanyConstruction(DepartID, DepartName) VALUES('001', '销售部')"));
        db().exec(QStringLiteral("INSERT INTO Affair(AffairName) VALUES('店长')"));
        const QVariant duty = db().scalar(QStringLiteral("SELECT AffairID FROM Affair"));
        db().exec(QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName, DepartID, AffairID) VALUES('A01', '张三', '001', :a)"),
                  {{QStringLiteral("a"), duty}});
        db().exec(QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName) VALUES('A02', '李四')"));
    }
    void TearDown() override
    {
        window.reset();
        EXPECT_FALSE(app->dialogs.pendingAnswers()) << "answers left over";
    }
    Database &db() { return app->db(); }
    // With full set to false the window gets query rights only. Replacing the pointer destroys any
    // earlier window first.
    TFPay_list &open(bool full = true)
    {
        window = std::make_unique<TFPay_list>(app->ctx);
        window->setFullRights(full);
        window->show();
        return *window;
    }
    DataSet &sheet() { return *window->sheet(); }

    // The period dialog answers with this month; what it showed is kept.
    void choose(int year, int month, bool ok = true)
    {
        // A dialog other than TFPay_account fails the test and is rejected. Its caption and the
        // visibility of its date row are kept in fields for checks after the click. The month
        // index is month − 1, so 11 picks the eleventh entry.
        app->dialogs.onDialog([this, year, month, ok](QDialog *d) {
            auto *period = qobject_cast<TFPay_account *>(d);
            EXPECT_NE(period, nullptr);
            if (!period)
                return int(QDialog::Rejected);
            periodCaption = period->windowTitle();
            datesShown = period->DateRow->isVisible();
            period->YearBox->setCurrentText(QString::number(year));
            period->MonthBox->setCurrentIndex(month - 1);
            QTest::mouseClick(ok ? period->OkButton : period->CancelButton, Qt::LeftButton);
            return -1;
        });
    }
    // Queues the period answer and then clicks 计算. Any question the window asks afterwards takes
    // the next queued answer.
    void compute(int year, int month)
    {
        choose(year, month);
        window->ComputeButton->click();
    }
    // Types into the clerk's cell of an item, as a user does.
    void type(const char *clerk, const char *item, const QString &text)
    {
        // first() then locate() finds the clerk's row from the top, and focusField moves to the
        // item's column, so the current index is the cell to edit. The NumericEdit is cleared so
        // the keys replace the old value, and commitEditor writes it to the sheet at once.
        sheet().first();
        ASSERT_TRUE(sheet().locate(QStringLiteral("ClerkID"), QString::fromLatin1(clerk)));
        window->grid()->focusField(QString::fromLatin1(item));
        GridView *v = window->grid()->view();
        v->edit(v->currentIndex());
        auto *editor = qobject_cast<NumericEdit *>(v->indexWidget(v->currentIndex()));
        ASSERT_NE(editor, nullptr);
        editor->clear();
        QTest::keyClicks(editor, text);
        v->commitEditor();
    }
    // The clerk's stored value in a sheet (this window's unless a key is given).
    Money stored(const char *clerk, const char *column, const QString &key = QString())
    {
        // The sheet lives in Temp_Wage rows tagged with a session key. An empty key means this
        // window's key, and a given one reads another window's sheet.
        return Money::fromVariant(db().scalar(
            QStringLiteral("SELECT %1 FROM Temp_Wage WHERE SessionKey = :k AND ClerkID = :c").arg(QLatin1String(column)),
            {{QStringLiteral("k"), key.isEmpty() ? window->sheetKey() : key}, {QStringLiteral("c"), QString::fromLatin1(clerk)}}));
    }
    Money archived(int month, const char *clerk, const char *column)
    {
        // Reads the Wage archive for one month of the test year.
        return Money::fromVariant(db().scalar(QStringLiteral("SELECT %1 FROM Wage WHERE PutCostYear = 2026 AND "
                                                             "PutCostMonth = :m AND ClerkID = :c")
                                                  .arg(QLatin1String(column)),
                                              {{QStringLiteral("m"), month}, {QStringLiteral("c"), QString::fromLatin1(clerk)}}));
    }
    int sheetRows(const QString &key)
    {
        // Counts a session's sheet rows, to see them removed on close and kept apart between
        // windows.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Temp_Wage WHERE SessionKey = :k"), {{QStringLiteral("k"), key}}).toInt();
    }
    // A month archived with the clerk's basic pay, through the window.
    void archive(int month, int basicPay)
    {
        // The second computation derives the formula items from the typed basic pay. With nothing
        // else typed, the archived gross and net both equal basicPay.
        compute(2026, month);
        type("A01", "Wage01", QString::number(basicPay));
        compute(2026, month);
        window->SaveButton->click();
        ASSERT_EQ(app->dialogs.lastText(), QStringLiteral("保存成功。"));
    }

    std::unique_ptr<TestApp> app;
    std::unique_ptr<TFPay_list> window;
    QString periodCaption;
    bool datesShown = false;
};

TEST_P(PayListTest, TheFirstComputationGivesZerosAndTypedPayThenFillsTheFormulaItems)
{
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("工资表"));
    EXPECT_EQ(headings(window->grid()), kAllHeadings);
    // The window starts on the clock's month. Choosing index 10 in the dialog moves it to the
    // eleventh.
    EXPECT_EQ(window->year(), 2026);
    EXPECT_EQ(window->month(), 12);

    app->dialogs.onDialog([](QDialog *d) {
        auto *period = static_cast<TFPay_account *>(d);
        EXPECT_EQ(period->YearBox->count(), 5);
        EXPECT_EQ(period->YearBox->currentText(), QStringLiteral("2026"));
        EXPECT_EQ(period->MonthBox->currentText(), QStringLiteral("12"));
        EXPECT_EQ(period->BeginDate->date(), QDate(2026, 11, 11));
        EXPECT_EQ(period->EndDate->date(), QDate(2026, 12, 11));
        period->MonthBox->setCurrentIndex(10);
        QTest::mouseClick(period->OkButton, Qt::LeftButton);
        return -1;
    });
    window->ComputeButton->click();
    EXPECT_EQ(app->dialogs.dialogsShown, (QStringList{QStringLiteral("TFPay_account")}));
    EXPECT_EQ(app->dialogs.texts(), QStringList{QStringLiteral("生成/计算完成。")});
    EXPECT_EQ(window->month(), 11);
    EXPECT_FALSE(window->saved());
    // One row per clerk, including A02 without department or duty. The first computation writes
    // zero for the typed and the formula items alike.
    ASSERT_EQ(sheet().recordCount(), 2);
    for (const char *item : {"Wage01", "Wage19", "Wage20"})
        EXPECT_EQ(stored("A01", item), Money()) << item;
    sheet().first();
    EXPECT_EQ(sheet().text(QStringLiteral("DepartName")), QStringLiteral("销售部"));
    EXPECT_EQ(sheet().text(QStringLiteral("AffairName")), QStringLiteral("店长"));

    // The first five columns only show; an item column is typed into, 85 wide at least.
    DataSetModel *model = window->grid()->model();
    // Columns 0 to 4 are row number, code, name, department and duty.
    for (int c = 0; c < 5; ++c)
        EXPECT_FALSE(model->flags(model->index(0, c)) & Qt::ItemIsEditable) << c;
    const int basic = model->columnOfField(QStringLiteral("Wage01"));
    EXPECT_TRUE(model->flags(model->index(0, basic)) & Qt::ItemIsEditable);
    EXPECT_GE(window->grid()->view()->columnWidth(basic), window->grid()->scaledWidth(85));

    // Typed: in the sheet at once, and the sheet is unsaved.
    type("A01", "Wage01", QStringLiteral("3000"));
    // A typed value goes straight to Temp_Wage, but the formula items wait for the next
    // computation.
    type("A02", "Wage01", QStringLiteral("1000"));
    type("A02", "Wage07", QStringLiteral("200"));
    EXPECT_EQ(stored("A01", "Wage01"), Money::fromUnits(3000));
    EXPECT_EQ(stored("A01", "Wage20"), Money());

    // Recomputing fills the formulas from the typed values. A01 gets gross and net 3000. A02 gets
    // gross 1000 and net 1000 − 200 = 800. The net footer adds 3000 + 800.
    compute(2026, 11);
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("生成/计算完成。"));
    EXPECT_EQ(stored("A01", "Wage20"), Money::fromUnits(3000));
    EXPECT_EQ(stored("A02", "Wage19"), Money::fromUnits(1000));
    EXPECT_EQ(stored("A02", "Wage20"), Money::fromUnits(800));
    sheet().first();
    EXPECT_EQ(sheet().money(QStringLiteral("Wage20")), Money::fromUnits(3000));
    EXPECT_EQ(window->grid()->footerText(QStringLiteral("Wage20")), QStringLiteral("3,800.00"));
    EXPECT_EQ(window->grid()->footerCaption(), QStringLiteral("合计"));

    // A hidden item loses its column, and its values are still computed.
    type("A02", "Wage07", QStringLiteral("300"));
    // States 0 hides Wage07. The next computation drops its column but still subtracts the newly
    // typed 300, giving A02 a net of 1000 − 300 = 700.
    db().exec(QStringLiteral("UPDATE WageItem SET States = 0 WHERE ItemID = 'Wage07'"));
    compute(2026, 11);
    EXPECT_FALSE(headings(window->grid()).contains(QStringLiteral("扣款")));
    EXPECT_EQ(stored("A02", "Wage20"), Money::fromUnits(700));
}

TEST_P(PayListTest, AnArchivedMonthAsksAndStaysUntilSavedAndAFailureChangesNothing)
{
    open();
    archive(11, 3000);
    // The sheet now differs from the archive: basic pay 5000 against an archived net of 3000.
    type("A01", "Wage01", QStringLiteral("5000"));

    // No: nothing is computed.
    app->dialogs.asked.clear();
    app->dialogs.answer(Answer::Cancel);
    compute(2026, 11);
    ASSERT_EQ(app->dialogs.asked.size(), 1);
    EXPECT_EQ(app->dialogs.asked[0].text, QStringLiteral("本月已经有数据，是否确定覆盖？"));
    EXPECT_EQ(app->dialogs.asked[0].caption, QStringLiteral("提示："));
    EXPECT_EQ(app->dialogs.asked[0].icon, MsgIcon::Error);
    EXPECT_EQ(app->dialogs.asked[0].buttons, MsgButtons::YesNo);
    // On No the sheet keeps the net of the earlier computation.
    EXPECT_EQ(stored("A01", "Wage20"), Money::fromUnits(3000));

    // Yes: computed, and the archive stays as it was until 保存.
    app->dialogs.answer(Answer::Ok);
    compute(2026, 11);
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("生成/计算完成。"));
    EXPECT_EQ(stored("A01", "Wage20"), Money::fromUnits(5000));
    // Yes recomputes only the sheet. Wage changes only when 保存 is clicked.
    EXPECT_EQ(archived(11, "A01", "Wage20"), Money::fromUnits(3000));
    window->SaveButton->click();
    EXPECT_EQ(archived(11, "A01", "Wage20"), Money::fromUnits(5000));
    EXPECT_TRUE(window->saved());

    // A formula that fails: the message, the sheet and its month as they were.
    db().exec(QStringLiteral("UPDATE WageItem SET ItemDetail = 'Wage01/Wage02' WHERE ItemID = 'Wage19'"));
    // Wage02 was never typed, so the new formula for Wage19 divides by zero. The failed
    // computation leaves Wage19 at 5000 and the window on the eleventh month, although the tenth
    // was chosen.
    type("A01", "Wage01", QStringLiteral("6000"));
    app->dialogs.asked.clear();
    compute(2026, 10);
    EXPECT_EQ(app->dialogs.texts(), QStringList{QStringLiteral("工资表计算错误，请检查计算公式是否正确。")});
    EXPECT_EQ(stored("A01", "Wage19"), Money::fromUnits(5000));
    EXPECT_EQ(window->month(), 11);
}

TEST_P(PayListTest, SavedThenOpenedAgainAndAClerkTwiceIsRefused)
{
    open();
    // With no sheet made yet, saving is refused with a message.
    window->SaveButton->click();
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("没有数据。"));
    archive(10, 2000);
    archive(11, 3000);
    const QString key = window->sheetKey();
    // Closing a saved sheet asks nothing and deletes its Temp_Wage rows.
    window->close();
    EXPECT_FALSE(window->isVisible()) << "saved: no question";
    EXPECT_EQ(sheetRows(key), 0);

    open();
    choose(2026, 10);
    window->OpenButton->click();
    // The opening dialog is captioned 打开 and hides its date row, and an opened month counts as
    // saved.
    EXPECT_EQ(periodCaption, QStringLiteral("打开"));
    EXPECT_FALSE(datesShown);
    EXPECT_EQ(window->month(), 10);
    ASSERT_EQ(sheet().recordCount(), 2);
    EXPECT_EQ(stored("A01", "Wage20"), Money::fromUnits(2000));
    EXPECT_TRUE(window->saved());

    // Last month's values recomputed for this month are archived under it.
    compute(2026, 12);
    // Computing after 打开 recomputes the loaded rows under the chosen month. The tenth month's 2000
    // is archived under the twelfth, while the tenth stays as it was.
    window->SaveButton->click();
    EXPECT_EQ(archived(12, "A01", "Wage20"), Money::fromUnits(2000));
    EXPECT_EQ(archived(10, "A01", "Wage20"), Money::fromUnits(2000));

    // Found over two months, a clerk is there twice.
    window->search()->filter(u"clerkId")->check->setChecked(true);
    // A01 now has archived rows for three months, so the search lists three. Saving a sheet that
    // holds a clerk twice is refused.
    window->search()->filter(u"clerkId")->edit->setText(QStringLiteral("A01"));
    window->search()->runButton->click();
    EXPECT_EQ(sheet().recordCount(), 3);
    window->SaveButton->click();
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("工资表中有重复的员工，不能保存。"));
}

TEST_P(PayListTest, FindsTheArchivedRowsOfTheTickedFilters)
{
    open();
    archive(10, 2000);
    archive(11, 3000);
    // The department and duty combos list the names from CompanyConstruction and Affair.
    EXPECT_EQ(window->search()->filter(u"department")->combo->findText(QStringLiteral("销售部")), 0);
    EXPECT_EQ(window->search()->filter(u"duty")->combo->findText(QStringLiteral("店长")), 0);
    // entry is the index of the ticked filter, with −1 for none. Two archived months of two clerks
    // give 4 rows with no filter, and 2 for a filter that matches one clerk.
    const struct {
        const char *name;
        int entry;
        const char *text; // combos: the name chosen
        int found;
    } cases[] = {
        {"nothing ticked: every month", -1, "", 4},
        {"code, case ignored", 0, "a01", 2},
        {"name", 1, "李", 2},
        {"a wildcard is itself", 1, "%", 0},
        {"department", 2, "销售部", 2},
        {"duty", 3, "店长", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The filters in their order: clerkId, clerkName, department, duty.
        const QList<ReportPanel::FilterWidgets> &filters = window->search()->widgets;
        for (int i = 0; i < 4; ++i)
            filters.at(i).check->setChecked(i == c.entry);
        // Indexes 0 and 1 are text edits and 2 and 3 are combos.
        if (c.entry >= 0 && c.entry < 2)
            filters.at(c.entry).edit->setText(QString::fromUtf8(c.text));
        else if (c.entry >= 2)
            filters.at(c.entry).combo->setCurrentText(QString::fromUtf8(c.text));
        app->dialogs.asked.clear();
        // Ctrl+F on the window runs the search with the ticked filters.
        QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(sheet().recordCount(), c.found);
        // Only an empty result shows the message, and its caption has no trailing colon, unlike
        // the overwrite question's.
        if (c.found == 0) {
            ASSERT_EQ(app->dialogs.asked.size(), 1);
            EXPECT_EQ(app->dialogs.asked[0].text, QStringLiteral("没有符合条件的记录。"));
            EXPECT_EQ(app->dialogs.asked[0].caption, QStringLiteral("提示"));
            EXPECT_EQ(app->dialogs.asked[0].icon, MsgIcon::Information);
        } else {
            EXPECT_TRUE(app->dialogs.asked.isEmpty());
        }
    }
}

TEST_P(PayListTest, DeletesAfterAskingAndClosingUnsavedAsks)
{
    // How the sheet became unsaved, the answer to the close question, and what follows.
    const struct {
        // how says how the sheet became unsaved. closed and archivedAfter give the outcome
        // expected after answering the close question.
        const char *name;
        const char *how; // "computed", "typed" (after 打开), "emptied"
        Answer answer;
        bool closed, archivedAfter;
    } cases[] = {
        {"computed, No", "computed", Answer::Cancel, true, false},
        {"computed, Yes", "computed", Answer::Ok, true, true},
        {"typed, Yes", "typed", Answer::Ok, true, true},
        {"emptied, Yes: the save fails, the window stays", "emptied", Answer::Ok, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Wage is emptied for each case, so archivedAfter depends only on that case's answer.
        db().exec(QStringLiteral("DELETE FROM Wage"));
        const std::string how = c.how;
        open();
        compute(2026, 11);
        // The typed case saves and reopens the month, which counts as saved again, then types a
        // value to make it unsaved.
        if (how == "typed") {
            window->SaveButton->click();
            choose(2026, 11);
            window->OpenButton->click();
            ASSERT_TRUE(window->saved());
            type("A01", "Wage01", QStringLiteral("100"));
            EXPECT_FALSE(window->saved());
        }
        // The Delete button with Cancel keeps both rows. Two Delete keys answered Ok then remove
        // them one at a time from Temp_Wage itself, and the button asks nothing once the sheet is
        // empty.
        if (how == "emptied") {
            app->dialogs.answer(Answer::Cancel);
            window->DeleteButton->click();
            EXPECT_EQ(sheet().recordCount(), 2);
            EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("是否确定删除？"));
            for (int i = 0; i < 2; ++i) {
                app->dialogs.answer(Answer::Ok);
                focusOn(window->grid()->view());
                QTest::keyClick(window->grid()->view(), Qt::Key_Delete);
            }
            EXPECT_EQ(sheetRows(window->sheetKey()), 0);
            app->dialogs.asked.clear();
            window->DeleteButton->click(); // nothing left: nothing asked
            EXPECT_TRUE(app->dialogs.asked.isEmpty());
        }
        const QString key = window->sheetKey();
        app->dialogs.asked.clear();
        app->dialogs.answer(c.answer);
        window->close();
        ASSERT_FALSE(app->dialogs.asked.isEmpty());
        // Every case gets the same question. Yes saves and closes, except on an emptied sheet,
        // where the save fails and the window stays. No closes without saving.
        EXPECT_EQ(app->dialogs.asked[0].text, QStringLiteral("本月工资没有保存，是否确定保存？"));
        EXPECT_EQ(window->isVisible(), !c.closed);
        if (c.closed) {
            // A closed window deletes its session's Temp_Wage rows.
            EXPECT_EQ(sheetRows(key), 0) << "the window's rows go with it";
        }
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Wage")).toInt() > 0, c.archivedAfter);
        if (how == "typed") {
            EXPECT_EQ(archived(11, "A01", "Wage01"), Money::fromUnits(100));
        }
        window.reset();
    }
}

TEST_P(PayListTest, QueryRightsOnlyReadAndOpen)
{
    {
        // The archive is made under full rights, in a window the next open() replaces.
        open();
        archive(11, 3000);
    }
    open(false);
    app->dialogs.asked.clear();
    for (QPushButton *b : {window->DeleteButton, window->ComputeButton, window->SaveButton})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    for (QPushButton *b : {window->PrintButton, window->OpenButton, window->ExportButton, window->search()->runButton})
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    choose(2026, 11);
    window->OpenButton->click();
    ASSERT_EQ(sheet().recordCount(), 2);
    EXPECT_TRUE(window->grid()->isReadOnly());
    DataSetModel *model = window->grid()->model();
    EXPECT_FALSE(model->flags(model->index(0, model->columnOfField(QStringLiteral("Wage01")))) & Qt::ItemIsEditable);
    focusOn(window->grid()->view());
    // Under query rights Delete and Ctrl+S are ignored, leaving both rows and asking nothing.
    QTest::keyClick(window->grid()->view(), Qt::Key_Delete);
    QTest::keyClick(window->grid()->view(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(sheet().recordCount(), 2);
    EXPECT_TRUE(app->dialogs.asked.isEmpty());
    window->close();
    EXPECT_FALSE(window->isVisible());
}

TEST_P(PayListTest, TwoWorkstationsKeepTheirSheetsApart)
{
    open();
    compute(2026, 11);
    type("A01", "Wage01", QStringLiteral("3000"));
    const QString mine = window->sheetKey();

    // A second workstation: its own connection to the same database.
    TFData other;
    // The second connection opens the same database. The AppContext shares the dialogs, settings,
    // clock and directory, and only the data module differs.
    app->scratch.openLike(other.ADOConnection1);
    AppContext ctx{other, app->dialogs, app->settings, app->clock, {}, app->dir.path(), {}};
    {
        TFPay_list theirs(ctx);
        theirs.show();
        // Opening another window clears none of this window's rows, so sheets are kept apart by
        // session key.
        EXPECT_EQ(sheetRows(mine), 2) << "opening elsewhere empties nothing here";
        choose(2026, 11);
        theirs.ComputeButton->click();
        EXPECT_EQ(sheetRows(theirs.sheetKey()), 2);
        // The other sheet has its own rows, without the 3000 typed here.
        EXPECT_EQ(stored("A01", "Wage01", theirs.sheetKey()), Money());
        // That window's sheet was computed and not saved, so its close asks, and Cancel closes it
        // without saving.
        app->dialogs.answer(Answer::Cancel);
        theirs.close();
    }
    EXPECT_EQ(sheetRows(mine), 2);
    EXPECT_EQ(stored("A01", "Wage01"), Money::fromUnits(3000));
    // Recomputing here still uses this sheet's typed 3000.
    compute(2026, 11);
    EXPECT_EQ(stored("A01", "Wage20"), Money::fromUnits(3000));
    other.ADOConnection1.close();
}

TEST_P(PayListTest, PrintsTheShownColumnsInTheGridsOrderAndExports)
{
    // Hiding Wage04 removes the 奖金 column from the grid and so from the print.
    db().exec(QStringLiteral("UPDATE WageItem SET States = 0 WHERE ItemID = 'Wage04'"));
    open();
    compute(2026, 11);
    type("A01", "Wage01", QStringLiteral("1234.5"));

    // The page's captions are the grid's, in its order; the hidden item is not printed.
    const QString html = GridHtml(*window->grid(), QStringLiteral("工资表"));
    QStringList captions;
    // GridHtml renders the grid as an HTML table, and each th caption is collected in page order.
    static const QRegularExpression th(QStringLiteral("<th[^>]*>([^<]*)</th>"));
    for (auto it = th.globalMatch(html); it.hasNext();)
        captions << it.next().captured(1);
    EXPECT_EQ(captions, headings(window->grid()));
    EXPECT_FALSE(captions.contains(QStringLiteral("奖金")));
    EXPECT_TRUE(html.contains(QStringLiteral("landscape"))) << "the columns do not fit upright";

    QString shown;
    // The preview's plain text is kept and the dialog rejected, so nothing is printed.
    app->dialogs.onDialog([&shown](QDialog *d) {
        auto *preview = qobject_cast<TFfrPrview *>(d);
        EXPECT_NE(preview, nullptr);
        if (preview)
            shown = preview->report()->document().toPlainText();
        return int(QDialog::Rejected);
    });
    focusOn(window->grid()->view());
    QTest::keyClick(window->grid()->view(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(app->dialogs.dialogsShown.last(), QStringLiteral("TFfrPrview"));
    // The typed 1234.5 prints with digit grouping and two decimals.
    for (const char *part : {"工资表", "员工代号", "实发工资", "张三", "1,234.50"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(part))) << part;

    // Ctrl+E: the workbook goes to the desktop's program.
    QTest::keyClick(window->grid()->view(), Qt::Key_E, Qt::ControlModifier);
    // openedUrls records the exported file handed to the desktop.
    ASSERT_EQ(app->dialogs.openedUrls.size(), 1);
    EXPECT_TRUE(app->dialogs.openedUrls[0].endsWith(QStringLiteral(".xlsx")));
}

TEST_P(PayListTest, EnterOnTheDepartmentMovesOnToTheClerksCode)
{
    open();
    compute(2026, 11);
    // Return on the department combo leaves it and puts the grid on the ClerkID column.
    QComboBox *department = window->search()->filter(u"department")->combo;
    focusOn(department);
    QTest::keyClick(department, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), department);
    EXPECT_EQ(window->grid()->currentField(), QStringLiteral("ClerkID"));
}

// Runs every PayListTest test once per database engine.
VELMORA_ON_BOTH_ENGINES(PayListTest);
