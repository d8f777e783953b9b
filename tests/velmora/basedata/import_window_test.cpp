// 数据导入 driven as a user would: the preview lists refusals and warnings
// apart and writes nothing, 导入 writes only after every question is
// answered yes, a file that cannot be read is told and the window stays.
#include "basedata_fixture.h"
#include "import.h"
#include "import_window.h"
#include "purview.h"
#include "schema/schema.h"

#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <xlsxwriter.h>

namespace {

// SetUp seeds everything the tests pick by name: two categories (001 手机, 002 配件), department 001,
// clerk E01, storehouses 门市 and 仓库二, and goods N70 (in 001) and EAR (in 002). The last test
// expects Merchandise to still hold just these two goods.
class ImportWindowTest : public WindowTest<TFSystem_import> {
protected:
    void SetUp() override
    {
        // The base SetUp comes first because `app` and db() are set up by it.
        WindowTest::SetUp();
        db().execRaw(QStringLiteral("INSERT INTO MerchandiseType(MerchandiseTypeID, MerchandiseTypeName, UpMerchandiseTypeID) "
                                    "VALUES('001','手机',''),('002','配件','')"));
        db().execRaw(QStringLiteral("INSERT INTO CompanyConstruction(DepartID, DepartName, UpDepartID) VALUES('001','门市部','')"));
        db().execRaw(QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName, DepartID) VALUES('E01','张三','001')"));
        db().execRaw(QStringLiteral("INSERT INTO Storehouse(StorehouseName) VALUES('门市'),('仓库二')"));
        db().execRaw(QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName) VALUES"
                                    "('N70','001','诺基亚N70'),('EAR','002','耳机')"));
    }

    // Writes the bytes into the app's directory and returns the full path. A failed open is a
    // non-fatal expectation. Empty bytes leave an empty file.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(app->dir.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The path is queued as the file dialog's answer before FileButton is clicked. This is the
    // "file question" that later counts of `asked` leave out.
    void choose(const QString &path)
    {
        app->dialogs.fileName(path);
        QTest::mouseClick(window->FileButton, Qt::LeftButton);
    }
    // The ASSERT returns only from this helper, so the calling test carries on after a missing
    // item.
    static void pick(QComboBox *box, const QString &text)
    {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
    }
    // A stock sheet with one handset to warn about and one row to refuse.
    void openStock()
    {
        open();
        pick(window->KindBox, QStringLiteral("期初库存"));
        pick(window->WarehouseBox, QStringLiteral("门市"));
        pick(window->ClerkBox, QStringLiteral("E01 张三"));
        choose(file(QStringLiteral("stock.csv"), QStringLiteral("仓库,商品编号,IMEI号,数量,进价\n"
                                                                "门市,N70,490154203237518,,1500\n"
                                                                "门市,N70,490154203237517,,1450\n"
                                                                "门市,EAR,,20,12.5\n"
                                                                "门市,EAR,356938035643809,,10\n")
                                                     .toUtf8()));
    }
    static QStringList items(const QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // Counts the two N70 handsets in StockDetail: 0 until an import writes, 2 after.
    int handsets() { return count(QStringLiteral("SELECT count(*) FROM StockDetail WHERE IMEI IN ('490154203237518','490154203237517')")); }
};

const QString kRefused = QStringLiteral("第5行：该商品不能有IMEI号。");
const QString kWarned = QStringLiteral("第3行：IMEI号490154203237517：IMEI号的校验位应为8，请核对。");
// This is the first question of 导入 when warnings exist and refused rows are skipped. kSure follows
// it.
const QString kAcceptWarnings = QStringLiteral("有1条警告（见“警告”），是否接受并继续？");
const QString kSure = QStringLiteral("是否确定导入？");

TEST_P(ImportWindowTest, PreviewListsRefusalsAndWarningsApartAndWritesNothing)
{
    openStock();
    QTest::mouseClick(window->PreviewButton, Qt::LeftButton);
    // The only question asked is the file question from choose, so the preview asks nothing.
    EXPECT_TRUE(app->dialogs.asked.size() == 1) << app->dialogs.texts().join(u'\n').toStdString(); // the file question only
    EXPECT_EQ(items(window->RefusalList), QStringList{kRefused});
    EXPECT_EQ(items(window->WarningList), QStringList{kWarned});
    // The rows as they will be stored: the refused one is not among them.
    ASSERT_EQ(window->PreviewGrid->rowCount(), 3);
    // Column 2 of the preview is the IMEI field, and row 1 is the warned handset. The refused
    // fifth line leaves a gap only in the refusal list.
    EXPECT_EQ(window->PreviewGrid->horizontalHeaderItem(2)->text(), QStringLiteral("IMEI号"));
    EXPECT_EQ(window->PreviewGrid->item(1, 2)->text(), QStringLiteral("490154203237517"));
    // 4 data rows, 1 refused, 1 warning.
    EXPECT_EQ(window->StatusLabel->text(), QStringLiteral("共4行，1行不能导入，1条警告。"));
    // Neither the stock master nor its details get a row from a preview.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SpillMaster")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM StockDetail")), 0);

    // Another kind has other fields: nothing of the stock preview stays shown.
    pick(window->KindBox, QStringLiteral("商品资料"));
    EXPECT_EQ(window->PreviewGrid->rowCount(), 0);
    EXPECT_EQ(window->RefusalList->count(), 0);
    EXPECT_EQ(window->MappingGrid->rowCount(), 0);
}

TEST_P(ImportWindowTest, ImportWritesOnlyWhenEveryQuestionIsAnsweredYes)
{
    // `skip` is SkipBox's state. `answers` are queued for the questions in the order they come,
    // and `handsets` is the StockDetail count expected afterwards.
    struct Case {
        const char *name;
        bool skip;
        QList<Answer> answers;
        QStringList asked; // after the file question
        int handsets;
    } cases[] = {
        {"refused rows not skipped", false, {}, {QStringLiteral("有1行不能导入（见“不能导入的行”），没有导入任何数据。")}, 0},
        {"warnings not accepted", true, {Answer::Cancel}, {kAcceptWarnings}, 0},
        {"not confirmed", true, {Answer::Ok, Answer::Cancel}, {kAcceptWarnings, kSure}, 0},
        {"confirmed", true, {Answer::Ok, Answer::Ok}, {kAcceptWarnings, kSure, QStringLiteral("已导入3行。")}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reopens the window and chooses the file again, so no state is carried over
        // from the last case except what the database holds.
        openStock();
        window->SkipBox->setChecked(c.skip);
        for (Answer a : c.answers)
            app->dialogs.answer(a);
        // Clearing here leaves the file question of openStock out of `asked`.
        app->dialogs.asked.clear();
        QTest::mouseClick(window->ImportButton, Qt::LeftButton);
        QStringList asked = app->dialogs.texts();
        if (!asked.isEmpty())
            asked.last() = asked.last().section(u'\n', 0, 0); // the refusals file's name follows
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(handsets(), c.handsets);
        // Only the last case writes, so the running count of one SpillMaster row holds across the
        // loop.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SpillMaster")), c.handsets ? 1 : 0);
    }
    // After the loop, the last message is the confirmation of the confirmed case. Its text names
    // the refusals file that importer::refusalsFileFor derives from stock.csv's path.
    EXPECT_TRUE(app->dialogs.lastText().contains(importer::refusalsFileFor(QDir(app->dir.path()).filePath(QStringLiteral("stock.csv")))));
    // The written master takes its Resume from the kind and its ClerkID from ClerkBox's E01.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SpillMaster WHERE Resume = '期初库存' AND ClerkID = 'E01'")), 1);
    EXPECT_TRUE(window->isVisible());
}

TEST_P(ImportWindowTest, TheUsersColumnMappingDecidesWhatIsRead)
{
    open();
    pick(window->CategoryBox, QStringLiteral("配件"));
    choose(file(QStringLiteral("goods.csv"), QStringLiteral("货品,品牌型号,备注\nA1,充电器,旧款\n").toUtf8()));
    QTest::mouseClick(window->PreviewButton, Qt::LeftButton);
    // 品牌型号 is no caption the program knows: the name is missing until the user says.
    EXPECT_EQ(items(window->RefusalList), QStringList{QStringLiteral("第2行：请输入商品编号。")});
    // The mapping grid has one row per file column, in file order, and 备注 is already mapped by its
    // caption.
    ASSERT_EQ(window->MappingGrid->rowCount(), 3);
    EXPECT_EQ(window->MappingGrid->item(1, 0)->text(), QStringLiteral("品牌型号"));
    EXPECT_EQ(window->mappingBox(2)->currentText(), QStringLiteral("备注"));
    pick(window->mappingBox(0), QStringLiteral("商品编号"));
    pick(window->mappingBox(1), QStringLiteral("商品名称"));
    pick(window->mappingBox(2), QStringLiteral("（不导入）"));
    QTest::mouseClick(window->PreviewButton, Qt::LeftButton);
    EXPECT_EQ(window->RefusalList->count(), 0);
    ASSERT_EQ(window->PreviewGrid->rowCount(), 1);
    EXPECT_EQ(window->PreviewGrid->item(0, 1)->text(), QStringLiteral("充电器"));
    // The grid keeps the user's choice after a preview.
    EXPECT_EQ(window->mappingBox(1)->currentText(), QStringLiteral("商品名称"));

    app->dialogs.answer(Answer::Ok); // no warnings: only the confirmation is asked
    QTest::mouseClick(window->ImportButton, Qt::LeftButton);
    // mid(1) leaves out the file question.
    EXPECT_EQ(app->dialogs.texts().mid(1), (QStringList{kSure, QStringLiteral("已导入1行。")}));
    const RowSet rs = db().query(QStringLiteral("SELECT MerchandiseName, MerchandiseTypeID, Remark FROM Merchandise WHERE MerchandiseID = 'A1'"));
    ASSERT_EQ(rs.size(), 1);
    EXPECT_EQ(rs.value(0, 0).toString(), QStringLiteral("充电器"));
    EXPECT_EQ(rs.value(0, 1).toString(), QStringLiteral("002"));
    EXPECT_TRUE(rs.value(0, 2).toString().isEmpty());
}

TEST_P(ImportWindowTest, TheChosenSheetOfAWorkbookIsTheOnePreviewedAndImported)
{
    // A workbook whose first sheet is a note and whose goods are on the second.
    const QString path = QDir(app->dir.path()).filePath(QStringLiteral("shop.xlsx"));
    // libxlsxwriter writes the file only on workbook_close, which must succeed before the window
    // reads it.
    lxw_workbook *wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet *note = workbook_add_worksheet(wb, "说明");
    worksheet_write_string(note, 0, 0, "商品编号", nullptr);
    worksheet_write_string(note, 0, 1, "商品名称", nullptr);
    worksheet_write_string(note, 1, 0, "X1", nullptr);
    worksheet_write_string(note, 1, 1, "示例", nullptr);
    lxw_worksheet *goods = workbook_add_worksheet(wb, "商品");
    worksheet_write_string(goods, 0, 0, "商品名称", nullptr);
    worksheet_write_string(goods, 0, 1, "商品编号", nullptr);
    for (int r = 1; r <= 2; ++r) {
        worksheet_write_string(goods, lxw_row_t(r), 0, r == 1 ? "充电器" : "耳机", nullptr);
        worksheet_write_string(goods, lxw_row_t(r), 1, r == 1 ? "C1" : "C2", nullptr);
    }
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

    open();
    pick(window->CategoryBox, QStringLiteral("配件"));
    choose(path);
    // Both sheets are listed, and the first, 说明, is chosen by default.
    ASSERT_EQ(window->SheetBox->count(), 2);
    EXPECT_TRUE(window->SheetBox->isEnabled());
    EXPECT_EQ(window->SheetBox->currentText(), QStringLiteral("说明"));
    QTest::mouseClick(window->PreviewButton, Qt::LeftButton);
    ASSERT_EQ(window->PreviewGrid->rowCount(), 1);
    // The preview is read from the first sheet, so its sample row X1 shows.
    EXPECT_EQ(window->PreviewGrid->item(0, 0)->text(), QStringLiteral("X1"));

    pick(window->SheetBox, QStringLiteral("商品"));
    EXPECT_EQ(window->PreviewGrid->rowCount(), 0); // nothing of the other sheet stays shown
    QTest::mouseClick(window->PreviewButton, Qt::LeftButton);
    ASSERT_EQ(window->PreviewGrid->rowCount(), 2);
    EXPECT_EQ(window->PreviewGrid->item(0, 0)->text(), QStringLiteral("C1"));
    EXPECT_EQ(window->PreviewGrid->item(1, 1)->text(), QStringLiteral("耳机"));
    EXPECT_EQ(window->MappingGrid->item(0, 0)->text(), QStringLiteral("商品名称"));

    app->dialogs.answer(Answer::Ok);
    QTest::mouseClick(window->ImportButton, Qt::LeftButton);
    EXPECT_EQ(app->dialogs.lastText(), QStringLiteral("已导入2行。"));
    // Only the chosen sheet is written: both of its goods under 配件, and not the sample X1.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Merchandise WHERE MerchandiseID IN ('C1','C2') AND MerchandiseTypeID = '002'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Merchandise WHERE MerchandiseID = 'X1'")), 0);
}

TEST_P(ImportWindowTest, AFileThatCannotBeReadIsToldAndTheWindowStays)
{
    struct Case {
        const char *name;
        QString path; // empty: none chosen
        QByteArray bytes;
        QString told;
    } cases[] = {
        {"not a spreadsheet", QStringLiteral("bad.xlsx"), "not a zip at all", QStringLiteral("文件不是有效的Excel文件（.xlsx）。")},
        {"empty", QStringLiteral("empty.csv"), "", QStringLiteral("文件中没有数据。")},
        {"gone", QStringLiteral("gone.csv"), {}, {}},
        {"none chosen", {}, {}, QStringLiteral("请选择要导入的文件。")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open();
        QString path = c.path.isEmpty() ? QString() : QDir(app->dir.path()).filePath(c.path);
        // The "empty" case's "" is an empty but non-null QByteArray, so an empty file is written.
        // The "gone" case's {} is null, so its file never exists.
        if (!c.bytes.isNull())
            file(c.path, c.bytes);
        QString told = c.told.isEmpty() ? QStringLiteral("不能打开文件：%1").arg(path) : c.told;
        // Setting the edit directly skips the file dialog, so "none chosen" leaves it empty.
        window->FileEdit->setText(path);
        app->dialogs.asked.clear();
        QTest::mouseClick(window->PreviewButton, Qt::LeftButton);
        // Preview and 导入 must each show just the one message.
        EXPECT_EQ(app->dialogs.texts(), QStringList{told});
        app->dialogs.asked.clear();
        QTest::mouseClick(window->ImportButton, Qt::LeftButton);
        EXPECT_EQ(app->dialogs.texts(), QStringList{told});
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->PreviewGrid->rowCount(), 0);
    }
    // Nothing was written: only SetUp's two goods remain.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Merchandise")), 2);
}

TEST_P(ImportWindowTest, ItsOwnRightWhichAnOlderSetGetsUngranted)
{
    // With open(false), 导入 is disabled while 预览 stays usable.
    open(false);
    EXPECT_FALSE(window->ImportButton->isEnabled());
    EXPECT_TRUE(window->PreviewButton->isEnabled());

    // A set made before the window existed: upgrading gives it the row, with no right.
    db().exec(QStringLiteral("INSERT INTO purename(purview_name) VALUES('店员')"));
    db().exec(QStringLiteral("INSERT INTO purview(p_module, p_class, purview_name, p_query, p_all) "
                             "SELECT module_name, p_class, '店员', 0, 0 FROM p_module WHERE module_name <> '数据导入'"));
    schema::upgrade(db());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM purview WHERE purview_name = '店员' AND p_module = '数据导入' "
                                   "AND p_class = '设置' AND p_query = 0 AND p_all = 0")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM purview WHERE purview_name = '超级用户'")), 0);
    app->loginAs(QStringLiteral("店员"));
    EXPECT_EQ(PurviewLevel(app->ctx, QStringLiteral("数据导入")), 0);
    app->loginAs(QStringLiteral("超级用户"));
    EXPECT_EQ(PurviewLevel(app->ctx, QStringLiteral("数据导入")), 2);
}

VELMORA_ON_BOTH_ENGINES(ImportWindowTest);

} // namespace
