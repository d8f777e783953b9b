/*
 * Tests the partner window: a tree of partner kinds over the Client table, a grid and a form
 * dialog for partners, search, print and export. open() starts with three system partners, among
 * them 1000 and 2000, which cannot be deleted or have their number or name changed. Partners
 * seeded with `partner` add to these, and each result is checked in the database and through the
 * last message shown. The suite is instantiated by VELMORA_ON_BOTH_ENGINES.
 */
#include "basedata_fixture.h"
#include "corporation.h"
#include "report_panel.h"
#include "schema/schema.h"

#include <QLineEdit>

class CorporationTest : public WindowTest<TFSetup_corporation> {
protected:
    // Writes only number, name and kind; a partner added after open() shows only once the grid is
    // refreshed.
    void partner(const QString &id, const QString &name, const QString &kind)
    {
        db().exec(QStringLiteral("INSERT INTO Client(ClientID, ClientName, ClientTypeID) VALUES(:i, :n, :k)"),
                  {{QStringLiteral("i"), id}, {QStringLiteral("n"), name}, {QStringLiteral("k"), kind}});
    }
    // ASSERT_TRUE only returns from this helper, so the test goes on if the partner is not found.
    void choose(const QString &id) { ASSERT_TRUE(window->clients()->locate(QStringLiteral("ClientID"), id)); }
};

TEST_P(CorporationTest, KindsListTheirPartnersAndNewRowsTakeTheKind)
{
    partner(QStringLiteral("S1"), QStringLiteral("华南批发"), QStringLiteral("01"));
    open();
    EXPECT_EQ(window->clients()->recordCount(), 4); // all, the three system partners included
    // Before any node is chosen a new row gets no kind.
    window->appendRow(window->grid());
    EXPECT_EQ(window->clients()->text(QStringLiteral("ClientTypeID")), QString());
    window->clients()->cancel();

    // Node 0 lists kind 01: S1 and system partner 2000. Node 2 stands for kind 03, which a new row
    // takes, and FactCost is stored as 0.
    window->tree()->setCurrentItem(window->tree()->topLevelItem(0));
    EXPECT_EQ(window->clients()->recordCount(), 2); // S1 and 2000
    window->tree()->setCurrentItem(window->tree()->topLevelItem(2));
    EXPECT_EQ(window->kind(), QStringLiteral("03"));
    window->appendRow(window->grid());
    window->clients()->setValue(QStringLiteral("ClientID"), QStringLiteral("T1"));
    window->clients()->setValue(QStringLiteral("ClientName"), QStringLiteral("物流公司"));
    EXPECT_TRUE(window->saveRow(window->grid()));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Client WHERE ClientID='T1' AND ClientTypeID='03' AND FactCost=0")), 1);
}

TEST_P(CorporationTest, SystemPartnersKeepNumberAndNameAndCannotBeDeleted)
{
    open();
    choose(QStringLiteral("1000"));
    window->DeleteButton->click(); // refused before "是否确定删除？" is asked
    EXPECT_EQ(last(), QStringLiteral("该单位不能删除。"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Client WHERE ClientID='1000'")), 1);

    // For a system partner the form keeps number and name read-only, while other fields such as
    // Phone stay editable.
    app->dialogs.onDialog([](QDialog *d) {
        EXPECT_TRUE(d->findChild<QLineEdit *>(QStringLiteral("ClientID"))->isReadOnly());
        EXPECT_TRUE(d->findChild<QLineEdit *>(QStringLiteral("ClientName"))->isReadOnly());
        EXPECT_FALSE(d->findChild<QLineEdit *>(QStringLiteral("Phone"))->isReadOnly());
        fill(d, {{QStringLiteral("Phone"), QStringLiteral("12345")}});
        clickOk(d);
        return -1;
    });
    window->EditButton->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Client WHERE ClientID='1000' AND Phone='12345'")), 1);

    // Typed into the grid, number and name go back to what they were.
    const QString name = window->clients()->text(QStringLiteral("ClientName"));
    window->clients()->setValue(QStringLiteral("ClientName"), QStringLiteral("改名"));
    // A name set through the dataset is put back at once, with a message explaining why.
    EXPECT_EQ(window->clients()->text(QStringLiteral("ClientName")), name);
    EXPECT_EQ(last(), QStringLiteral("系统默认的单位不能修改单位编号和单位名称。"));
    window->clients()->cancel();

    // Another partner's number and name are editable in the form.
    partner(QStringLiteral("C1"), QStringLiteral("张三"), QStringLiteral("02"));
    // C1 was inserted after open(), so the grid is refreshed before choose can find it.
    window->clients()->refresh();
    choose(QStringLiteral("C1"));
    app->dialogs.onDialog([](QDialog *d) {
        EXPECT_FALSE(d->findChild<QLineEdit *>(QStringLiteral("ClientID"))->isReadOnly());
        return int(QDialog::Rejected);
    });
    window->EditButton->click();
}

TEST_P(CorporationTest, PartnerChecksAndNumberChanges)
{
    partner(QStringLiteral("C1"), QStringLiteral("张三"), QStringLiteral("02"));
    open();
    DataSet *c = window->clients();
    struct Case {
        const char *id, *name, *message;
    } cases[] = {{"", "李四", "请输入单位编号。"}, {"C2", "", "请输入单位名称。"}, {"1000", "李四", "单位编号不能相同。"}};
    for (const Case &k : cases) {
        window->appendRow(window->grid());
        c->setValue(QStringLiteral("ClientID"), QString::fromUtf8(k.id));
        c->setValue(QStringLiteral("ClientName"), QString::fromUtf8(k.name));
        EXPECT_FALSE(window->saveRow(window->grid()));
        EXPECT_EQ(last(), QString::fromUtf8(k.message));
        c->cancel();
    }
    choose(QStringLiteral("C1"));
    // 2000 is a system partner's number; the row stays in edit for correction, and once the number
    // is put back, another column saves.
    c->setValue(QStringLiteral("ClientID"), QStringLiteral("2000"));
    EXPECT_FALSE(window->saveRow(window->grid()));
    EXPECT_EQ(last(), QStringLiteral("单位编号不能相同。"));
    EXPECT_TRUE(c->isEditing()); // kept for correction
    c->setValue(QStringLiteral("ClientID"), QStringLiteral("C1"));
    c->setValue(QStringLiteral("LinkMan"), QStringLiteral("王五"));
    EXPECT_TRUE(window->saveRow(window->grid()));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Client WHERE ClientID='C1' AND LinkMan='王五'")), 1);
}

TEST_P(CorporationTest, AddingThroughTheFormAndDeletingAPartnerABillNames)
{
    open();
    // Node 1 stands for kind 02, which the partner added through the form takes.
    window->tree()->setCurrentItem(window->tree()->topLevelItem(1));
    app->dialogs.onDialog([](QDialog *d) {
        fill(d, {{QStringLiteral("ClientID"), QStringLiteral("C9")},
                 {QStringLiteral("ClientName"), QStringLiteral("赵六")},
                 {QStringLiteral("Bank"), QStringLiteral("工行")},
                 {QStringLiteral("Remark"), QStringLiteral("老客户")}});
        clickOk(d);
        return -1;
    });
    window->AddButton->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Client WHERE ClientID='C9' AND ClientTypeID='02' AND Bank='工行'")), 1);

    // A GatheringMaster row naming C9 makes the delete fail with the in-use message, and C9 stays
    // in the table and the grid.
    db().exec(QStringLiteral("INSERT INTO GatheringMaster(OrderID, ClientID) VALUES('G1', 'C9')"));
    choose(QStringLiteral("C9"));
    app->dialogs.answer(Answer::Ok);
    window->DeleteButton->click();
    EXPECT_EQ(last(), QStringLiteral("网络故障或者该信息正被其它表单使用，不能删除。"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Client WHERE ClientID='C9'")), 1);
    EXPECT_TRUE(window->clients()->locate(QStringLiteral("ClientID"), QStringLiteral("C9")));

    // With the bill gone, Delete on the grid takes the same confirmed path as the button.
    db().exec(QStringLiteral("DELETE FROM GatheringMaster"));
    app->dialogs.answer(Answer::Ok);
    focusOn(window->grid()->view());
    QTest::keyClick(window->grid()->view(), Qt::Key_Delete);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Client WHERE ClientID='C9'")), 0);
}

TEST_P(CorporationTest, TheFormKeepsKeysTrimmedAndWithinTheirColumns)
{
    open();
    window->tree()->setCurrentItem(window->tree()->topLevelItem(1));
    // width is the schema length of ClientName. When it is under 300, the 300-character insert is
    // refused whole and leaves the box empty, while exactly width characters fit; " C8 " and " 钱七
    // " are stored trimmed.
    const int width = schema::columnWidth(QStringLiteral("Client"), QStringLiteral("ClientName"));
    int overLong = -1, nameRoom = 0;
    app->dialogs.onDialog([&](QDialog *d) {
        auto *id = d->findChild<QLineEdit *>(QStringLiteral("ClientID"));
        auto *name = d->findChild<QLineEdit *>(QStringLiteral("ClientName"));
        id->insert(QStringLiteral("  C8 "));
        name->insert(QString(300, QLatin1Char('x'))); // refused whole, never cut short
        overLong = name->text().size();
        name->insert(QString(width, QLatin1Char('x')));
        nameRoom = name->text().size();
        name->setText(QStringLiteral(" 钱七 "));
        clickOk(d);
        return -1;
    });
    window->AddButton->click();
    EXPECT_EQ(overLong, 0);
    EXPECT_EQ(nameRoom, width);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Client WHERE ClientID='C8' AND ClientName='钱七'")), 1);
}

TEST_P(CorporationTest, SearchPrintAndExport)
{
    partner(QStringLiteral("S_1"), QStringLiteral("华南批发"), QStringLiteral("01"));
    partner(QStringLiteral("S21"), QStringLiteral("华北批发"), QStringLiteral("01"));
    open();
    ReportPanel *s = window->search();
    s->filter(u"id")->check->setChecked(true);
    // "_" matches only S_1, taken literally; id "S" with name "华北" then leaves S21, and unticking
    // both boxes returns all five partners (three system ones plus two).
    s->filter(u"id")->edit->setText(QStringLiteral("_"));
    window->find();
    EXPECT_EQ(window->clients()->recordCount(), 1);
    s->filter(u"name")->check->setChecked(true);
    s->filter(u"id")->edit->setText(QStringLiteral("S"));
    s->filter(u"name")->edit->setText(QStringLiteral("华北"));
    window->find();
    EXPECT_EQ(window->clients()->recordCount(), 1);
    EXPECT_EQ(window->clients()->text(QStringLiteral("ClientID")), QStringLiteral("S21"));
    s->filter(u"id")->check->setChecked(false);
    s->filter(u"name")->check->setChecked(false);
    window->find();
    EXPECT_EQ(window->clients()->recordCount(), 5);

    const QString text = printed([this] { window->PrintButton->click(); });
    EXPECT_TRUE(text.contains(QStringLiteral("华南批发")));
    window->ExportButton->click();
    EXPECT_EQ(app->dialogs.openedUrls.size(), 1);
}

TEST_P(CorporationTest, QueryRightsOnlyDisableEditing)
{
    open(false);
    expectEditingDisabled(window.get(), {QStringLiteral("DeleteButton"), QStringLiteral("EditButton"), QStringLiteral("AddButton")});
    focusOn(window->grid()->view());
    // With query rights, Insert and Ctrl+D on the grid start no edit, and the three system
    // partners remain.
    QTest::keyClick(window->grid()->view(), Qt::Key_Insert);
    QTest::keyClick(window->grid()->view(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_FALSE(window->clients()->isEditing());
    EXPECT_EQ(window->clients()->recordCount(), 3);
}

VELMORA_ON_BOTH_ENGINES(CorporationTest);
