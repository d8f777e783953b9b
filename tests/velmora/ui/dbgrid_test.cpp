/*
 * Checks DBGrid over a DataSet on SQLite, acting through the grid's model and view as a user would
 * and reading results back from the DataSet. The checks cover footer sums, Enter navigation,
 * read-only grids and cells, pick-list and ellipsis editors, and what cell editors accept. They
 * also cover reported store failures, selection modes, column widths, the footer's alignment and
 * field hints. The fixture seeds clients A, B and C, opens a set with Client as the update table
 * keyed on ClientID and a constant Amount column, and shows the grid. Tests that attach a local
 * DataSet hand the fixture's set back before they end.
 */
#include "dataset.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "testapp.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QStyle>
#include <QToolButton>

class DBGridTest : public testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<TestApp>(Engine::SQLite);
        // Cost is 1234.5, 0.25 and -100; FactCost is 1, 2 and NULL.
        app->db().exec(QStringLiteral("INSERT INTO Client(ClientID, ClientName, Cost, FactCost) VALUES"
                                      "('A','甲',1234.5,1),('B','乙',0.25,2),('C','丙',-100,NULL)"));
        ds = std::make_unique<DataSet>(&app->db());
        // Amount is the constant 2 on every row, so its footer shows how quantities are summed.
        ds->setSql(QStringLiteral("SELECT ClientID, ClientName, Cost, FactCost, 2 AS Amount FROM Client WHERE ClientID IN ('A','B','C') ORDER BY ClientID"));
        ds->setUpdateTable(QStringLiteral("Client"), {QStringLiteral("ClientID")});
        ds->open();
        grid.setDataSet(ds.get());
        grid.resize(600, 300);
        grid.show();
    }
    // Members are destroyed in reverse order: the grid goes first, then the data set, then the app
    // that owns the database.
    std::unique_ptr<TestApp> app;
    std::unique_ptr<DataSet> ds;
    DBGrid grid;
};

TEST_F(DBGridTest, TheFooterSumsChosenAmounts)
{
    grid.setSumFields({QStringLiteral("Cost"), QStringLiteral("FactCost")});
    // 1234.5 + 0.25 - 100 = 1134.75, shown with a thousands separator and two decimals.
    EXPECT_EQ(grid.footerText(QStringLiteral("Cost")), QStringLiteral("1,134.75"));
    EXPECT_EQ(grid.footerText(QStringLiteral("FactCost")), QStringLiteral("3.00")); // a null counts as 0
    // A field that is not summed has an empty footer.
    EXPECT_EQ(grid.footerText(QStringLiteral("ClientName")), QString());
    grid.setSumFields({QStringLiteral("Cost"), QStringLiteral("Amount")});
    EXPECT_EQ(grid.footerText(QStringLiteral("Amount")), QStringLiteral("6")); // quantities as whole numbers
    ds->first();
    ds->setValue(QStringLiteral("Cost"), QStringLiteral("0"));
    // The footer follows an edit that has not been saved: 0 + 0.25 - 100 = -99.75.
    EXPECT_EQ(grid.footerText(QStringLiteral("Cost")), QStringLiteral("-99.75"));
    // Line numbers down the side.
    EXPECT_EQ(grid.model()->headerData(2, Qt::Vertical, Qt::DisplayRole).toInt(), 3);
}

TEST_F(DBGridTest, EnterMovesToTheNextCellThenTheNextRow)
{
    const int cols = grid.model()->columnCount();
    // Starts on the last column of the first row, so Enter has to wrap onto the next row.
    grid.view()->setCurrentIndex(grid.model()->index(0, cols - 1));
    focusOn(grid.view());
    QTest::keyClick(grid.view(), Qt::Key_Return);
    EXPECT_EQ(grid.view()->currentIndex(), grid.model()->index(1, 0));
    EXPECT_EQ(ds->recNo(), 1); // the data set follows the cursor
    bool ended = false;
    QObject::connect(grid.view(), &GridView::endReached, [&] { ended = true; });
    // On the last cell of the last row, Enter emits endReached.
    grid.view()->setCurrentIndex(grid.model()->index(2, cols - 1));
    QTest::keyClick(grid.view(), Qt::Key_Return);
    EXPECT_TRUE(ended);
}

TEST_F(DBGridTest, ReadOnlyGridsRefuseEdits)
{
    const QModelIndex name = grid.model()->index(0, grid.model()->columnOfField(QStringLiteral("ClientName")));
    EXPECT_TRUE(grid.model()->flags(name) & Qt::ItemIsEditable);
    grid.setReadOnly(true);
    EXPECT_FALSE(grid.model()->flags(name) & Qt::ItemIsEditable);
    // setData is refused as well as the editable flag being dropped, so programmatic edits are
    // blocked too.
    EXPECT_FALSE(grid.model()->setData(name, QStringLiteral("x"), Qt::EditRole));
}

TEST_F(DBGridTest, PickListsAndEllipsisButtonsAreTheCellEditors)
{
    // A pick list turns the cell editor into a combo box holding exactly those items.
    grid.setPickList(QStringLiteral("ClientName"), {QStringLiteral("甲"), QStringLiteral("乙")});
    grid.setEllipsis(QStringLiteral("ClientID"));
    QString clicked;
    QObject::connect(&grid, &DBGrid::ellipsisClicked, [&](const QString &f) { clicked = f; });

    const QModelIndex name = grid.model()->index(1, grid.model()->columnOfField(QStringLiteral("ClientName")));
    grid.view()->setCurrentIndex(name);
    grid.view()->edit(name);
    auto *combo = grid.view()->findChild<QComboBox *>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    combo->setCurrentText(QStringLiteral("甲"));
    // Moving the current cell commits the combo's text into row 1 of the data set.
    grid.view()->setCurrentIndex(grid.model()->index(1, 0)); // leaving the cell commits
    EXPECT_EQ(ds->valueAt(1, ds->fieldIndex(QStringLiteral("ClientName"))).toString(), QStringLiteral("甲"));

    const QModelIndex id = grid.model()->index(0, grid.model()->columnOfField(QStringLiteral("ClientID")));
    grid.view()->setCurrentIndex(id);
    grid.view()->edit(id);
    // The editor of an ellipsis field carries a tool button named "ellipsis", and clicking it
    // emits the field's name.
    auto *button = grid.view()->findChild<QToolButton *>(QStringLiteral("ellipsis"));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(clicked, QStringLiteral("ClientID"));
}

namespace {
// Opens the editor of a cell and types into it as a person would.
QLineEdit *openEditor(DBGrid &grid, int row, const char *field)
{
    // Returns nullptr when no editor opened or the editor is not a QLineEdit. The row-by-row
    // read-only test relies on this.
    const QModelIndex cell = grid.model()->index(row, grid.model()->columnOfField(QString::fromLatin1(field)));
    grid.view()->setCurrentIndex(cell);
    grid.view()->edit(cell);
    return qobject_cast<QLineEdit *>(grid.view()->indexWidget(cell));
}
} // namespace

TEST_F(DBGridTest, CellEditorsTakeOnlyWhatTheirColumnHolds)
{
    // With the quantity format, Amount's editor accepts whole numbers only.
    grid.setNumberFormat(QStringLiteral("Amount"), NumberFormat::quantity());
    struct Case {
        const char *field;
        QString typed, shown;
    } cases[] = {
        {"Cost", QStringLiteral("12a.3x45"), QStringLiteral("12.34")}, // money: digits, one point, two decimals
        {"Cost", QStringLiteral("1500。00"), QString()},              // a pasted full-width point refuses the lot
        {"Amount", QStringLiteral("-4.5"), QStringLiteral("45")},      // a quantity is a whole number
        {"ClientName", QStringLiteral("甲\u0000乙"), QString()},       // no NUL nor control character
        {"ClientID", QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY")}, // the column's width
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed.toStdString());
        QLineEdit *editor = openEditor(grid, 0, c.field);
        ASSERT_NE(editor, nullptr);
        editor->clear();
        // Latin text without NUL is typed key by key; anything else is inserted whole, as a paste
        // would be.
        if (c.typed.toLatin1() == c.typed.toUtf8() && !c.typed.contains(QChar(0)))
            QTest::keyClicks(editor, c.typed);
        else
            editor->insert(c.typed); // a paste
        EXPECT_EQ(editor->text(), c.shown);
        // Commits before the next case so that each case opens a fresh editor on row 0.
        grid.view()->commitEditor();
    }
}

TEST_F(DBGridTest, ANumberCellNeverStoresTextAsZero)
{
    QLineEdit *editor = openEditor(grid, 0, "Cost");
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("."));
    grid.view()->commitEditor();
    // A lone point is not a number, so Cost keeps 1234.5 rather than becoming 0.
    EXPECT_EQ(Money::fromVariant(ds->valueAt(0, ds->fieldIndex(QStringLiteral("Cost")))), Money::parse(QStringLiteral("1234.5")));
}

TEST_F(DBGridTest, AFailureWhileStoringACellIsToldNotThrown)
{
    QString told;
    QObject::connect(&grid, &DBGrid::editFailed, [&](const QString &t) { told = t; });
    // Every field change now throws, standing for a lost server during the store.
    ds->onFieldChanged = [](DataSet &, const QString &) { throw DbError(QStringLiteral("server went away")); };
    QLineEdit *editor = openEditor(grid, 0, "ClientName");
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("丁"));
    EXPECT_NO_THROW(grid.view()->commitEditor());
    EXPECT_TRUE(told.contains(QStringLiteral("server went away")));
    // The throwing handler is removed so that later use of the set is unaffected.
    ds->onFieldChanged = nullptr;
}

TEST_F(DBGridTest, ACellCanBeMadeReadOnlyRowByRow)
{
    // Only row 1's Cost is blocked; row 0's Cost and row 1's other fields still open editors.
    grid.cellReadOnly = [](int row, const QString &field) { return row == 1 && field == QLatin1String("Cost"); };
    EXPECT_EQ(openEditor(grid, 1, "Cost"), nullptr);
    EXPECT_NE(openEditor(grid, 0, "Cost"), nullptr);
}

TEST_F(DBGridTest, AMultiSelectGridHandsBackEveryChosenRowInOrder)
{
    // Nothing chosen: the current row stands for the choice.
    ds->moveTo(1);
    EXPECT_EQ(grid.selectedRows(), QList<int>{1});
    grid.setMultiSelect(true);
    grid.view()->setFocus();
    const QRect third = grid.view()->visualRect(grid.model()->index(2, 0));
    const QRect first = grid.view()->visualRect(grid.model()->index(0, 0));
    // A click on the third row and then a Ctrl-click on the first give rows 0 and 2, listed in
    // ascending order.
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, third.center());
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, Qt::ControlModifier, first.center());
    EXPECT_EQ(grid.selectedRows(), (QList<int>{0, 2}));
    // A Shift-click extends the range from the first row to the third, adding row 1.
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, Qt::ShiftModifier, third.center());
    EXPECT_EQ(grid.selectedRows(), (QList<int>{0, 1, 2}));
}

namespace {
// The width a cell needs to show `text` whole in the grid's font.
int cellWidthFor(const DBGrid &grid, const QString &text)
{
    // The focus frame's horizontal margin plus one, allowed on each side of the text.
    const int margin = grid.view()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid.view()) + 1;
    return grid.view()->fontMetrics().horizontalAdvance(text) + 2 * margin;
}
} // namespace

TEST_F(DBGridTest, WhatAColumnAlwaysHoldsFitsInAnyFontAndGivenWidthsScale)
{
    app->db().exec(QStringLiteral("INSERT INTO Client(ClientID, ClientName) VALUES('D','丁')"));
    const QString imei = QStringLiteral("359876543210987");
    const QString when = QStringLiteral("2026-12-11 10:58:59");
    DataSet list(&app->db());
    // A list read from a query: the date is text there, the IMEI a plain column.
    list.setSql(QStringLiteral("SELECT '00000123' AS OrderID, '%1' AS \"日期\", '%2' AS IMEI, ClientName FROM Client "
                               "WHERE ClientID='D'").arg(when, imei));
    list.open();
    // Three font sizes, so fitting must follow the font rather than a fixed pixel width.
    for (int points : {9, 14, 20}) {
        SCOPED_TRACE(points);
        DBGrid g;
        QFont f = g.font();
        f.setPointSize(points);
        g.setFont(f);
        g.setDataSet(&list);
        g.resize(900, 200);
        g.show();
        // These columns hold fixed-form values, so the grid widens them to fit whatever width is
        // asked for.
        for (const QString &field : {QStringLiteral("OrderID"), QStringLiteral("日期"), QStringLiteral("IMEI")}) {
            const int c = g.model()->columnOfField(field);
            const QString shown = g.model()->index(0, c).data().toString();
            EXPECT_GE(g.view()->columnWidth(c), cellWidthFor(g, shown)) << field.toStdString();
            // A window's narrower width, given for the smaller font, still leaves it whole.
            g.setColumnWidth(c, 40);
            EXPECT_GE(g.view()->columnWidth(c), cellWidthFor(g, shown)) << field.toStdString();
            g.view()->setColumnWidth(c, 40);
            EXPECT_GE(g.view()->columnWidth(c), cellWidthFor(g, shown)) << field.toStdString();
        }
        // Other columns take the width given, grown with the font's digits.
        const int name = g.model()->columnOfField(QStringLiteral("ClientName"));
        g.setColumnWidth(name, 60);
        const double digit = g.view()->fontMetrics().horizontalAdvance(QLatin1Char('0'));
        // Other columns scale with the font's digit width over 6 and never shrink. A digit width
        // of 9 gives 60×1.5=90, while 5 keeps 60.
        EXPECT_EQ(g.view()->columnWidth(name), qRound(60 * qMax(1.0, digit / 6.0)));
        // Reopened, the columns fit again.
        list.open();
        EXPECT_GE(g.view()->columnWidth(g.model()->columnOfField(QStringLiteral("IMEI"))), cellWidthFor(g, imei));
    }
    // The date-time column of a table: its time too.
    DataSet bills(&app->db());
    bills.setSql(QStringLiteral("SELECT '1' AS OrderID, :d AS GatheringDate"));
    // Bound as a date-time value, so the column comes from the table's typed field and not from
    // text.
    bills.setParam(QStringLiteral("d"), QDateTime(QDate(2026, 12, 11), QTime(23, 58, 58)));
    bills.setUpdateTable(QStringLiteral("GatheringMaster"), {QStringLiteral("OrderID")});
    bills.open();
    grid.setDataSet(&bills);
    const int date = grid.model()->columnOfField(QStringLiteral("GatheringDate"));
    EXPECT_GE(grid.view()->columnWidth(date), cellWidthFor(grid, grid.model()->index(0, date).data().toString()));
    // Shows the date and the time to the second, the same 19 characters as the text date above.
    EXPECT_EQ(grid.model()->index(0, date).data().toString().size(), 19);
    grid.setDataSet(ds.get()); // the fixture's set outlives the grid
}

TEST_F(DBGridTest, TheFooterStaysUnderItsColumnsWhenTheLineNumbersChangeWidth)
{
    // Twelve more rows, X00 to X11, so that the row numbers reach two digits and their column
    // widens.
    for (int i = 0; i < 12; ++i)
        app->db().exec(QStringLiteral("INSERT INTO Client(ClientID, ClientName) VALUES(:i, 'x')"),
                       {{QStringLiteral("i"), QStringLiteral("X%1").arg(i, 2, 10, QLatin1Char('0'))}});
    grid.setSumFields({QStringLiteral("Cost")});
    ds->setSql(QStringLiteral("SELECT ClientID, ClientName, Cost, FactCost, 2 AS Amount FROM Client "
                              "WHERE ClientID LIKE :p ORDER BY ClientID"));
    // As a bill's lines read again after a save: none, many, one, none.
    for (const char *pattern : {"none", "X%", "A", "none"}) {
        SCOPED_TRACE(pattern);
        ds->setParam(QStringLiteral("p"), QString::fromLatin1(pattern));
        ds->open();
        // Gives the layout time to settle before the painted positions are read.
        QTest::qWait(50);
        ASSERT_GE(grid.firstColumnLeft(), 0);
        EXPECT_EQ(grid.footerPaintedLeft(), grid.firstColumnLeft());
    }
}

TEST_F(DBGridTest, ARowSelectGridChoosesTheWholeRow)
{
    grid.setRowSelect(true);
    grid.view()->setFocus();
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {},
                      grid.view()->visualRect(grid.model()->index(1, 2)).center());
    // Clicking one cell selects every column of its row, and only that row is reported.
    EXPECT_EQ(grid.view()->selectionModel()->selectedIndexes().size(), grid.model()->columnCount());
    EXPECT_EQ(grid.selectedRows(), QList<int>{1});
}

TEST_F(DBGridTest, AHintedFieldTintsTheCellsItFindsWrongWithTheReason)
{
    // The hint gives a reason for 乙 and an empty string for any other value; row 1 holds 乙.
    grid.setFieldHint(QStringLiteral("ClientName"),
                      [](const QVariant &v) { return v.toString() == QStringLiteral("乙") ? QStringLiteral("不对") : QString(); });
    auto cell = [&](int row, const char *field) { return grid.model()->index(row, grid.model()->columnOfField(QString::fromLatin1(field))); };
    EXPECT_EQ(cell(1, "ClientName").data(Qt::ToolTipRole).toString(), QStringLiteral("不对"));
    EXPECT_EQ(cell(1, "ClientName").data(DataSetModel::HintRole).toString(), QStringLiteral("不对"));
    EXPECT_TRUE(cell(1, "ClientName").data(Qt::BackgroundRole).isValid());
    EXPECT_TRUE(cell(1, "ClientName").data(Qt::ForegroundRole).isValid());
    // Row 1's other field, and the rows without 乙, carry no tooltip or tint.
    for (const QModelIndex &plain : {cell(0, "ClientName"), cell(1, "ClientID"), cell(2, "ClientName")}) {
        EXPECT_FALSE(plain.data(Qt::ToolTipRole).isValid());
        EXPECT_FALSE(plain.data(Qt::BackgroundRole).isValid());
    }
    // A value changed to one the hint finds wrong is marked at once.
    ds->first();
    // An unsaved edit is tinted at once; cancel then restores 甲.
    ds->setValue(QStringLiteral("ClientName"), QStringLiteral("乙"));
    EXPECT_EQ(cell(0, "ClientName").data(Qt::ToolTipRole).toString(), QStringLiteral("不对"));
    ds->cancel();
    // The hint stays with the grid when it is given another data set.
    DataSet other(&app->db());
    other.setSql(QStringLiteral("SELECT ClientName FROM Client WHERE ClientID = 'B'"));
    other.open();
    // Row 0 of the other set holds 乙, and the hint set on the grid still applies to it.
    grid.setDataSet(&other);
    EXPECT_EQ(cell(0, "ClientName").data(Qt::ToolTipRole).toString(), QStringLiteral("不对"));
    grid.setDataSet(ds.get());
}
