/*
 * Tests the goods-category window: a category tree whose codes gain three digits per level, and a
 * goods grid bound to the chosen category. Rows are seeded straight into MerchandiseType and
 * Merchandise before open(), answers to input prompts and confirmations are queued on the fake
 * dialogs before the action that asks, and each outcome is checked in the database and through the
 * last message shown. The suite is instantiated by VELMORA_ON_BOTH_ENGINES.
 */
#include "basedata_fixture.h"
#include "commodity.h"
#include "report_panel.h"

class CommodityTest : public WindowTest<TFSetup_commodity> {
protected:
    // A top-level category stores an empty string, not NULL, as its parent: a null QString is
    // turned into "" here.
    void category(const QString &code, const QString &name, const QString &up)
    {
        db().exec(QStringLiteral("INSERT INTO MerchandiseType(MerchandiseTypeID, MerchandiseTypeName, UpMerchandiseTypeID) "
                                 "VALUES(:c, :n, :u)"),
                  {{QStringLiteral("c"), code}, {QStringLiteral("n"), name}, {QStringLiteral("u"), up.isNull() ? QStringLiteral("") : up}});
    }
    // Only number, name and category are written; the other columns are left to the table.
    void goods(const QString &id, const QString &name, const QString &type)
    {
        db().exec(QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseName, MerchandiseTypeID) VALUES(:i, :n, :t)"),
                  {{QStringLiteral("i"), id}, {QStringLiteral("n"), name}, {QStringLiteral("t"), type}});
    }
    // ASSERT_NE only returns from this helper, so a test goes on after a name that is not found.
    void select(const QString &name)
    {
        QTreeWidgetItem *item = window->tree()->findName(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        window->tree()->setCurrentItem(item);
    }
    // Looks a category's code up by name, which relies on names being unique across the tree.
    QString codeOf(const QString &name)
    {
        return db().scalar(QStringLiteral("SELECT MerchandiseTypeID FROM MerchandiseType WHERE MerchandiseTypeName = :n"),
                           {{QStringLiteral("n"), name}}).toString();
    }
};

// Each addNodes call takes answers until an empty one. A first-level category gets 001, and a
// child appends a three-digit serial to its parent's code, so ten children of 001 run from 001001
// to 001010.
TEST_P(CommodityTest, CategoriesGetThreeDigitsPerLevelInOneAddLoop)
{
    open();
    answerInput(QStringLiteral("手机"));
    answerInput(QString()); // ends the loop
    window->tree()->addNodes();
    EXPECT_EQ(codeOf(QStringLiteral("手机")), QStringLiteral("001"));

    select(QStringLiteral("手机"));
    for (int i = 1; i <= 10; ++i)
        answerInput(QStringLiteral("品牌%1").arg(i));
    answerInput(QString());
    window->tree()->addNodes();
    EXPECT_EQ(codeOf(QStringLiteral("品牌1")), QStringLiteral("001001"));
    EXPECT_EQ(codeOf(QStringLiteral("品牌10")), QStringLiteral("001010"));
    EXPECT_EQ(window->tree()->findName(QStringLiteral("手机"))->childCount(), 10);

    // A name used anywhere in the tree is refused, and the loop goes on.
    answerInput(QStringLiteral("品牌3"));
    answerInput(QStringLiteral("配件"));
    answerInput(QString());
    window->tree()->addNodes();
    // The refused 品牌3 does not use up a serial: 配件 gets 001011, the one after 001010.
    EXPECT_TRUE(app->dialogs.texts().contains(QStringLiteral("商品类别名称不能相同。")));
    EXPECT_EQ(codeOf(QStringLiteral("配件")), QStringLiteral("001011"));

    // The tree as stored after a rebuild.
    window->tree()->build();
    EXPECT_EQ(window->tree()->rootItem()->text(0), QStringLiteral("商品类别"));
    // Eleven children are stored: the ten brands plus 配件, with no copy of the refused duplicate.
    EXPECT_EQ(window->tree()->findName(QStringLiteral("手机"))->childCount(), 11);
}

// Only one child exists, but its code ends in 999; the refusal therefore follows the highest code
// in use rather than the number of children, and no row is written.
TEST_P(CommodityTest, TheThousandthChildIsRefusedWithoutWritingARow)
{
    category(QStringLiteral("001"), QStringLiteral("手机"), QString());
    category(QStringLiteral("001999"), QStringLiteral("最后"), QStringLiteral("001"));
    open();
    select(QStringLiteral("手机"));
    answerInput(QStringLiteral("多余"));
    window->tree()->addNodes();
    EXPECT_EQ(last(), QStringLiteral("该类别下已经有999个下级类别，不能再增加。"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MerchandiseType")), 2);
}

// The root stands for the whole tree: delete, rename and adding goods under it are each refused
// with their own message, and the goods grid stays empty and not editing.
TEST_P(CommodityTest, TheRootIsNoCategory)
{
    open();
    window->tree()->setCurrentItem(window->tree()->rootItem());
    window->tree()->deleteNode();
    EXPECT_EQ(last(), QStringLiteral("不能删除商品类别。"));
    window->tree()->renameNode();
    EXPECT_EQ(last(), QStringLiteral("不能修改商品类别。"));
    window->AddButton->click();
    EXPECT_EQ(last(), QStringLiteral("不能在最高级增加商品资料。"));
    EXPECT_EQ(window->goods()->recordCount(), 0);
    EXPECT_FALSE(window->goods()->isEditing());
}

// The first answer repeats a top-level name and is refused; the second is stored while the code
// stays 001001, so a rename changes only the name.
TEST_P(CommodityTest, RenameRefusesATakenNameAndKeepsTheCode)
{
    category(QStringLiteral("001"), QStringLiteral("手机"), QString());
    category(QStringLiteral("001001"), QStringLiteral("诺基"), QStringLiteral("001"));
    open();
    select(QStringLiteral("诺基"));
    answerInput(QStringLiteral("手机"));
    window->tree()->renameNode();
    EXPECT_EQ(last(), QStringLiteral("商品类别名称不能相同。"));
    answerInput(QStringLiteral("摩托"));
    window->tree()->renameNode();
    EXPECT_EQ(codeOf(QStringLiteral("摩托")), QStringLiteral("001001"));
    EXPECT_EQ(window->tree()->currentItem()->text(0), QStringLiteral("摩托"));
}

TEST_P(CommodityTest, DeletingACategoryTakesItsGoodsAndLowerLevelsOrNothing)
{
    // Seeded tree: 001 手机 > 001001 诺基 > 001001001 旧款, and 002 配件 > 002001 电池; goods N1 sit in 001
    // and B1 in 002001.
    category(QStringLiteral("001"), QStringLiteral("手机"), QString());
    category(QStringLiteral("001001"), QStringLiteral("诺基"), QStringLiteral("001"));
    category(QStringLiteral("001001001"), QStringLiteral("旧款"), QStringLiteral("001001"));
    category(QStringLiteral("002"), QStringLiteral("配件"), QString());
    category(QStringLiteral("002001"), QStringLiteral("电池"), QStringLiteral("002"));
    goods(QStringLiteral("N1"), QStringLiteral("诺基1"), QStringLiteral("001"));
    goods(QStringLiteral("B1"), QStringLiteral("电池1"), QStringLiteral("002001"));
    open();

    // Goods of a lower level keep the whole batch from happening.
    select(QStringLiteral("配件"));
    app->dialogs.answer(Answer::Ok);
    window->tree()->deleteNode();
    EXPECT_EQ(last(), QStringLiteral("下级类别“电池”中还有商品“电池1”，不能删除。")); // names what holds it
    // Both 002 rows remain, so the check on lower levels runs before anything is deleted.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MerchandiseType WHERE MerchandiseTypeID LIKE '002%'")), 2);

    select(QStringLiteral("手机"));
    // Cancel on the confirmation leaves all five categories.
    app->dialogs.answer(Answer::Cancel);
    window->tree()->deleteNode();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MerchandiseType")), 5);
    // Ok removes 手机 and its two lower levels (5 − 3 = 2 left) together with N1, leaving only B1.
    app->dialogs.answer(Answer::Ok);
    window->tree()->deleteNode();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MerchandiseType")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Merchandise")), 1);
    EXPECT_EQ(window->tree()->findName(QStringLiteral("手机")), nullptr);
}

TEST_P(CommodityTest, NewGoodsFollowOneAnotherAndAnEditCloses)
{
    category(QStringLiteral("001"), QStringLiteral("手机"), QString());
    // A Config row gives the form's MerchandiseConfigID field a value to pick by name.
    db().exec(QStringLiteral("INSERT INTO Config(ConfigName) VALUES('标配')"));
    open();
    select(QStringLiteral("手机"));
    app->dialogs.onDialog([](QDialog *d) {
        fill(d, {{QStringLiteral("MerchandiseID"), QStringLiteral("M001")},
                 {QStringLiteral("MerchandiseName"), QStringLiteral("翻盖机")},
                 {QStringLiteral("MerchandiseConfigID"), QStringLiteral("标配")}});
        clickOk(d);
        // After Ok on an add, the dialog stays open with cleared fields for the next row, until
        // cancel closes it.
        EXPECT_TRUE(d->isVisible()); // the next new row is waiting
        EXPECT_TRUE(d->findChild<QLineEdit *>(QStringLiteral("MerchandiseID"))->text().isEmpty());
        fill(d, {{QStringLiteral("MerchandiseID"), QStringLiteral("M002")}, {QStringLiteral("MerchandiseName"), QStringLiteral("直板机")}});
        clickOk(d);
        QTest::mouseClick(static_cast<RecordDialog *>(d)->cancelButton, Qt::LeftButton);
        return -1;
    });
    window->AddButton->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Merchandise WHERE MerchandiseTypeID='001'")), 2);
    EXPECT_EQ(window->goods()->recordCount(), 2);
    EXPECT_FALSE(window->goods()->isEditing());
    ASSERT_TRUE(window->goods()->locate(QStringLiteral("MerchandiseID"), QStringLiteral("M001")));
    // The config chosen by name in the form is shown back on M001 as ConfigName.
    EXPECT_EQ(window->goods()->text(QStringLiteral("ConfigName")), QStringLiteral("标配"));

    // -2 is a sentinel: if no edit dialog appears, result is never written and the Accepted check
    // fails.
    int result = -2;
    app->dialogs.onDialog([&result](QDialog *d) {
        fill(d, {{QStringLiteral("MerchandiseName"), QStringLiteral("翻盖机二代")}});
        clickOk(d);
        result = d->result();
        return -1;
    });
    window->EditButton->click();
    EXPECT_EQ(result, int(QDialog::Accepted));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Merchandise WHERE MerchandiseName='翻盖机二代'")), 1);
}

TEST_P(CommodityTest, GoodsChecksAndNumberChanges)
{
    category(QStringLiteral("001"), QStringLiteral("手机"), QString());
    goods(QStringLiteral("M001"), QStringLiteral("翻盖机"), QStringLiteral("001"));
    goods(QStringLiteral("M002"), QStringLiteral("直板机"), QStringLiteral("001"));
    open();
    select(QStringLiteral("手机"));
    DataSet *g = window->goods();
    ASSERT_EQ(g->recordCount(), 2);

    // A number or name of spaces only counts as empty, and M002 is already taken; each refusal
    // keeps the row in Insert state, and the row is then cancelled.
    struct Case {
        const char *id, *name, *message;
    } cases[] = {
        {"  ", "新机", "请输入商品编号。"},
        {"M009", " ", "请输入商品名称。"},
        {"M002", "新机", "商品编号不能相同。"},
    };
    for (const Case &c : cases) {
        g->append();
        g->setValue(QStringLiteral("MerchandiseID"), QString::fromUtf8(c.id));
        g->setValue(QStringLiteral("MerchandiseName"), QString::fromUtf8(c.name));
        EXPECT_FALSE(window->post(*g, QString()));
        EXPECT_EQ(last(), QString::fromUtf8(c.message));
        EXPECT_EQ(g->state(), DataSet::State::Insert);
        g->cancel();
    }

    // Changing a number to another goods' number is refused and the edit kept;
    // an edit that keeps its own number is not checked against itself.
    ASSERT_TRUE(g->locate(QStringLiteral("MerchandiseID"), QStringLiteral("M001")));
    g->setValue(QStringLiteral("MerchandiseID"), QStringLiteral("M002"));
    EXPECT_FALSE(window->post(*g, QString()));
    EXPECT_EQ(last(), QStringLiteral("商品编号不能相同。"));
    EXPECT_EQ(g->state(), DataSet::State::Edit);
    g->setValue(QStringLiteral("MerchandiseID"), QStringLiteral("M001"));
    g->setValue(QStringLiteral("Spec"), QStringLiteral("T9"));
    EXPECT_TRUE(window->post(*g, QString()));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Merchandise WHERE MerchandiseID='M001' AND Spec='T9'")), 1);
    // A change to a free number is posted: M001 becomes M003, so M002 and M003 both exist.
    g->setValue(QStringLiteral("MerchandiseID"), QStringLiteral("M003"));
    EXPECT_TRUE(window->post(*g, QString()));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Merchandise WHERE MerchandiseID IN ('M002','M003')")), 2);
}

TEST_P(CommodityTest, SearchCombinesTickedBoxesAndMatchesWildcardsLiterally)
{
    category(QStringLiteral("001"), QStringLiteral("手机"), QString());
    category(QStringLiteral("002"), QStringLiteral("配件"), QString());
    // The ids contain % and _, the SQL LIKE wildcards, so the cases show whether they are matched
    // literally.
    goods(QStringLiteral("A%1"), QStringLiteral("百分机"), QStringLiteral("001"));
    goods(QStringLiteral("AB1"), QStringLiteral("翻盖机"), QStringLiteral("001"));
    goods(QStringLiteral("A_2"), QStringLiteral("翻盖电池"), QStringLiteral("002"));
    open();
    ReportPanel *s = window->search();
    struct Case {
        bool byId;
        const char *id;
        bool byName;
        const char *name;
        int found;
    } cases[] = {
        {false, "", false, "", 3},      // no box: all goods of all categories
        {true, "A", true, "翻盖", 2},   // both boxes
        {true, "B", true, "翻盖", 1},
        {true, "%", false, "", 1},      // "%" is itself
        {true, "_", false, "", 1},
        {false, "", true, "不存在", 0},
    };
    for (const Case &c : cases) {
        s->filter(u"id")->check->setChecked(c.byId);
        s->filter(u"id")->edit->setText(QString::fromUtf8(c.id));
        s->filter(u"name")->check->setChecked(c.byName);
        s->filter(u"name")->edit->setText(QString::fromUtf8(c.name));
        // asked is cleared before each run so the message check sees only this search's dialog.
        app->dialogs.asked.clear();
        QTest::mouseClick(s->runButton, Qt::LeftButton);
        EXPECT_EQ(window->goods()->recordCount(), c.found) << c.id << " " << c.name;
        EXPECT_EQ(last(), c.found ? QString() : QStringLiteral("没有符合条件的记录。"));
    }
}

TEST_P(CommodityTest, DeletingGoodsAsksAndPrintingAndExportShowTheList)
{
    category(QStringLiteral("001"), QStringLiteral("手机"), QString());
    goods(QStringLiteral("M001"), QStringLiteral("翻盖机"), QStringLiteral("001"));
    open();
    // With no category chosen the grid holds nothing to delete.
    window->DeleteButton->click();
    EXPECT_EQ(last(), QStringLiteral("没有记录可以删除。"));
    select(QStringLiteral("手机"));

    // The printed text must carry both the goods' names and the column headings; export is
    // expected to open exactly one URL.
    const QString text = printed([this] { window->PrintButton->click(); });
    EXPECT_TRUE(text.contains(QStringLiteral("翻盖机"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("商品编号")));
    window->ExportButton->click();
    EXPECT_EQ(app->dialogs.openedUrls.size(), 1);

    // Cancel keeps the row; Ok deletes it from both the table and the grid.
    app->dialogs.answer(Answer::Cancel);
    window->DeleteButton->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Merchandise")), 1);
    app->dialogs.answer(Answer::Ok);
    window->DeleteButton->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Merchandise")), 0);
    EXPECT_EQ(window->goods()->recordCount(), 0);
}

// Delete in a search box presses 删除 as anywhere in the window, after its
// question; with query rights only it stays the box's own key.
TEST_P(CommodityTest, DeleteInASearchBoxAsksToDeleteTheGoods)
{
    category(QStringLiteral("001"), QStringLiteral("手机"), QString());
    goods(QStringLiteral("M001"), QStringLiteral("翻盖机"), QStringLiteral("001"));
    goods(QStringLiteral("M002"), QStringLiteral("直板机"), QStringLiteral("001"));
    // The window is reopened for each pass with the same two seeded goods; the cursor sits at 0,
    // so a plain Delete in the box would remove 翻.
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full rights" : "query rights");
        open(full);
        select(QStringLiteral("手机"));
        QLineEdit *box = window->search()->filter(u"name")->edit;
        box->setText(QStringLiteral("翻盖"));
        box->setCursorPosition(0);
        focusOn(box);
        if (full) {
            app->dialogs.answer(Answer::Cancel);
            QTest::keyClick(box, Qt::Key_Delete);
            // The confirmation is asked even when answered Cancel, and the box text stays as
            // typed.
            EXPECT_EQ(last(), QStringLiteral("是否确定删除？"));
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Merchandise")), 2);
            EXPECT_EQ(box->text(), QStringLiteral("翻盖"));
            app->dialogs.answer(Answer::Ok);
            QTest::keyClick(box, Qt::Key_Delete);
            EXPECT_EQ(window->goods()->recordCount(), 1);
        } else {
            // With query rights the key edits the box, turning 翻盖 into 盖, and no goods row is
            // deleted.
            QTest::keyClick(box, Qt::Key_Delete);
            EXPECT_EQ(box->text(), QStringLiteral("盖"));
        }
        // One row remains after both passes: the full-rights pass deleted M001, and the query pass
        // deleted nothing.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Merchandise")), 1);
    }
}

TEST_P(CommodityTest, QueryRightsOnlyDisableEditing)
{
    category(QStringLiteral("001"), QStringLiteral("手机"), QString());
    goods(QStringLiteral("M001"), QStringLiteral("翻盖机"), QStringLiteral("001"));
    open(false);
    select(QStringLiteral("手机"));
    expectEditingDisabled(window.get(), {QStringLiteral("DeleteButton"), QStringLiteral("AddButton"), QStringLiteral("EditButton")});
    EXPECT_TRUE(window->PrintButton->isEnabled());
    // Adding categories is refused with the query-only message, and Ctrl+N and Delete on the grid
    // neither add nor remove a record.
    window->tree()->addNodes();
    EXPECT_EQ(last(), QStringLiteral("对不起，你只有查询权。"));
    focusOn(window->grid()->view());
    QTest::keyClick(window->grid()->view(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(window->grid()->view(), Qt::Key_Delete);
    EXPECT_EQ(window->goods()->recordCount(), 1);
    EXPECT_FALSE(window->goods()->isEditing());
}

VELMORA_ON_BOTH_ENGINES(CommodityTest);
