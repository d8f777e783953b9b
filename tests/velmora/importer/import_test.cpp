// Importing goods, partners, staff and opening stock on both engines: what is
// stored, what is refused and why, all or nothing, and the books afterwards.
#include "books_check.h"
#include "import.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringEncoder>

using namespace importer;

namespace {

// Each test gets a fresh scratch database for the parameter's engine. It is seeded with two
// top-level goods categories, one department, one clerk, two warehouses and one color, and the
// sheets below refer to these by name or code.
class ImportTest : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        // The database is made in SetUp rather than in the constructor because GetParam() supplies
        // the engine, so each test starts from its own ScratchDatabase.
        scratch = std::make_unique<ScratchDatabase>(GetParam());
        // The codes 001 and 002 with an empty parent are what later expectations count from. A new
        // category under 手机 is expected as 001001, and a new top-level category as 003.
        db().execRaw(QStringLiteral("INSERT INTO MerchandiseType(MerchandiseTypeID, MerchandiseTypeName, UpMerchandiseTypeID) "
                                    "VALUES('001','手机',''),('002','配件','')"));
        // The department takes code 001, so the staff test expects a new department 维修部 as 002.
        db().execRaw(QStringLiteral("INSERT INTO CompanyConstruction(DepartID, DepartName, UpDepartID) VALUES('001','门市部','')"));
        // E01 is the clerk that stock imports name, and also the code the staff sheet repeats to
        // get a duplicate refusal.
        db().execRaw(QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName, DepartID) VALUES('E01','张三','001')"));
        // Two warehouses let a stock row name a warehouse other than the file's default 门市.
        db().execRaw(QStringLiteral("INSERT INTO Storehouse(StorehouseName) VALUES('门市'),('仓库二')"));
        // 黑 is the only color, so a stock row asking for 紫 is refused.
        db().execRaw(QStringLiteral("INSERT INTO Color(ColorName) VALUES('黑')"));
    }
    Database &db() { return scratch->db(); }

    // Writes the text as UTF-8 into the fixture's temporary directory and returns the path.
    // WriteOnly truncates, so reusing a name within a test replaces the earlier file. A failed
    // open is only an EXPECT, so the test goes on with that path.
    QString csv(const QString &name, const QString &text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return path;
    }
    QVariant scalar(const QString &sql) { return db().scalar(sql); }
    // The table name is pasted into the SQL text, so only the fixed table names used here are
    // passed to it.
    qlonglong count(const QString &table) { return sqlvalue::toInt(db().scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table))); }

    std::unique_ptr<ScratchDatabase> scratch;
    QTemporaryDir dir;
};

// Flattens notes to "row:text" so a whole list of refusals compares in one EXPECT_EQ and prints
// readably on failure. The header counts as row 1, so the first data row is 2: the stored code OLD
// on the second data row gives "3:商品编号不能相同。".
QStringList texts(const QList<RowNote> &notes)
{
    QStringList out;
    for (const RowNote &n : notes)
        out << QStringLiteral("%1:%2").arg(n.row).arg(n.text);
    return out;
}

// Columns are found by header, not by position, and the extra 行号 column is expected to cause no
// refusal. Rows with an empty 类别 take the file's 手机 (001). 翻盖机, named by two rows, is made once as
// a child of 001.
TEST_P(ImportTest, GoodsInAnyColumnOrderWithNewCategoriesAndConfigs)
{
    ImportOptions o{.kind = ImportKind::Goods, .category = QStringLiteral("手机")};
    const QString path = csv(QStringLiteral("goods.csv"), QStringLiteral("行号,名称,商品编号,类别,主推机型,配置,单位\n"
                                                                          "1,诺基亚N70,N70,,是,双卡,部\n"
                                                                          "2,摩托罗拉V3,V3,翻盖机,否,,部\n"
                                                                          "3,三星E708,E708,翻盖机,,双卡,\n"));
    const ImportResult r = runImport(db(), path, o);
    EXPECT_TRUE(r.refusals.isEmpty()) << texts(r.refusals).join(u'\n').toStdString();
    EXPECT_EQ(r.rowsWritten, 3);
    // The new category goes under the file's by the code rule, once.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MerchandiseTypeID FROM MerchandiseType WHERE MerchandiseTypeName = '翻盖机'")).toString(),
              QStringLiteral("001001"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MerchandiseTypeID FROM Merchandise WHERE MerchandiseID = 'N70'")).toString(), QStringLiteral("001"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MerchandiseTypeID FROM Merchandise WHERE MerchandiseID = 'E708'")).toString(),
              QStringLiteral("001001"));
    // 是 in 主推机型 is stored as 1.
    EXPECT_EQ(sqlvalue::toInt(scalar(QStringLiteral("SELECT Magistral FROM Merchandise WHERE MerchandiseID = 'N70'"))), 1);
    // Two rows say 双卡 but a single Config row exists, so configs are shared by name; the empty 配置
    // of V3 makes none.
    EXPECT_EQ(count(QStringLiteral("Config")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT C.ConfigName FROM Merchandise M JOIN Config C ON C.ConfigID = M.MerchandiseConfigID "
                                    "WHERE M.MerchandiseID = 'E708'")).toString(), QStringLiteral("双卡"));
}

// Without skipRefused, one refused row keeps the whole file from being written, including the
// passing rows and the category 新类别 they would need. Row 3 repeats the stored OLD, row 4 repeats
// A1 from row 2 of the same file, row 5 has no name, and row 7's name is one character over the
// limit. Row 8 has no category and the options give none, so it would land at the top level.
TEST_P(ImportTest, OneRefusedRowWritesNothingUnlessSkipped)
{
    db().execRaw(QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName) VALUES('OLD','002','旧货')"));
    const QString path = csv(QStringLiteral("goods.csv"), QStringLiteral("商品编号,商品名称,类别\n"
                                                                          "A1,耳机,配件\n"
                                                                          "OLD,重复,配件\n"
                                                                          "A1,又一个,配件\n"
                                                                          "A2,,配件\n"
                                                                          "A3,电池,新类别\n"
                                                                          "A4,%1,配件\n"
                                                                          "A5,充电器,\n")
                                                                          .arg(QString(49, u'长')));
    ImportOptions o{.kind = ImportKind::Goods};
    const ImportResult refused = runImport(db(), path, o);
    EXPECT_EQ(texts(refused.refusals), (QStringList{"3:商品编号不能相同。", "4:商品编号不能相同。", "5:请输入商品名称。",
                                                     "7:商品名称太长（最多48个字）。", "8:不能在最高级增加商品资料。"}));
    EXPECT_FALSE(refused.written);
    EXPECT_EQ(count(QStringLiteral("Merchandise")), 1);
    EXPECT_EQ(count(QStringLiteral("MerchandiseType")), 2); // 新类别 not made

    // The same file with skipRefused writes only rows 2 and 6 (A1 and A3), so Merchandise goes
    // from 1 to 3 rows.
    o.skipRefused = true;
    const ImportResult skipped = runImport(db(), path, o);
    EXPECT_TRUE(skipped.written);
    EXPECT_EQ(skipped.rowsWritten, 2);
    EXPECT_EQ(count(QStringLiteral("Merchandise")), 3);
    // A category made at the top level by the code rule.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MerchandiseTypeID FROM MerchandiseType WHERE MerchandiseTypeName = '新类别'")).toString(),
              QStringLiteral("003"));
    // The refused rows are listed in the file refusalsFileFor names for the sheet. As the check
    // shows, each is a CSV line of the row number and the quoted message.
    QFile listed(refusalsFileFor(path));
    ASSERT_TRUE(listed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(listed.readAll()).contains(QStringLiteral("5,\"请输入商品名称。\"")));
}

// A dry run still checks and previews the row, but neither the goods nor the new category it names
// reach the database.
TEST_P(ImportTest, DryRunWritesNothing)
{
    const QString path = csv(QStringLiteral("goods.csv"), QStringLiteral("商品编号,商品名称,类别\nA1,耳机,新类别\n"));
    const ImportResult r = runImport(db(), path, ImportOptions{.kind = ImportKind::Goods, .dryRun = true});
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.preview.size(), 1);
    EXPECT_EQ(count(QStringLiteral("Merchandise")), 0);
    EXPECT_EQ(count(QStringLiteral("MerchandiseType")), 2);
}

// Row 5 is refused for five decimals in its opening amount, and row 6 for a kind outside the three
// allowed. Of the three unrefused rows, two are written and one is counted as passed over.
TEST_P(ImportTest, PartnersWithOpeningBalances)
{
    const QString path = csv(QStringLiteral("p.csv"), QStringLiteral("单位编号,单位名称,类别,金额类别,期初金额,联系人\n"
                                                                      "1000,系统单位,客户,,,\n"
                                                                      "S1,华强电子,供应商,应付,1500.25,李四\n"
                                                                      "C1,王五,,,,\n"
                                                                      "C2,赵六,客户,应收,12.34567,\n"
                                                                      "C3,钱七,朋友,,,\n"));
    const ImportResult r = runImport(db(), path, ImportOptions{.kind = ImportKind::Partners, .partnerKind = QStringLiteral("客户"),
                                                               .skipRefused = true});
    EXPECT_EQ(texts(r.refusals), (QStringList{"5:期初金额最多四位小数。", "6:单位类别应为供应商、客户或其它单位。"}));
    EXPECT_EQ(r.rowsPassed, 1);
    EXPECT_EQ(r.rowsWritten, 2);
    // A 供应商 row gets ClientTypeID 01, and 应付 stores CostType 0. The opening amount is stored in
    // both Cost and FactCost.
    const RowSet s1 = db().query(QStringLiteral("SELECT ClientTypeID, CostType, Cost, FactCost, LinkMan FROM Client WHERE ClientID = 'S1'"));
    ASSERT_EQ(s1.size(), 1);
    EXPECT_EQ(s1.value(0, 0).toString(), QStringLiteral("01"));
    EXPECT_EQ(sqlvalue::toInt(s1.value(0, 1)), 0);
    EXPECT_EQ(Money::fromVariant(s1.value(0, 2)), Money::parse(QStringLiteral("1500.25")));
    EXPECT_EQ(Money::fromVariant(s1.value(0, 3)), Money::parse(QStringLiteral("1500.25")));
    EXPECT_EQ(s1.value(0, 4).toString(), QStringLiteral("李四"));
    // The file's kind for a row naming none, receivable as a new customer starts.
    const RowSet c1 = db().query(QStringLiteral("SELECT ClientTypeID, CostType FROM Client WHERE ClientID = 'C1'"));
    EXPECT_EQ(c1.value(0, 0).toString(), QStringLiteral("02"));
    EXPECT_EQ(sqlvalue::toInt(c1.value(0, 1)), 1);
}

// Row 2's new department 维修部 is made as 002, next after 001, and its duty 维修员 is made in Affair.
// Row 3 takes the file's department. Row 4 repeats the stored E01, row 5's 男女 is not one gender,
// and row 6's month 13 is not a date.
TEST_P(ImportTest, StaffWithDepartmentsAndDuties)
{
    const QString path = csv(QStringLiteral("s.csv"), QStringLiteral("员工代号,员工姓名,部门,职务,性别,入职日期\n"
                                                                      "E02,李四,维修部,维修员,男,2026-03-01\n"
                                                                      "E03,王五,,店长,,\n"
                                                                      "E01,重号,,,,\n"
                                                                      "E04,赵六,维修部,维修员,男女,\n"
                                                                      "E05,钱七,,,,2026-13-01\n"));
    const ImportResult r = runImport(db(), path, ImportOptions{.kind = ImportKind::Staff, .department = QStringLiteral("门市部"),
                                                               .skipRefused = true});
    EXPECT_EQ(texts(r.refusals), (QStringList{"4:员工代号不能相同。", "5:性别应为“男”或“女”。", "6:入职日期不是日期。"}));
    EXPECT_EQ(r.rowsWritten, 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT DepartID FROM CompanyConstruction WHERE DepartName = '维修部'")).toString(), QStringLiteral("002"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT D.DepartName FROM Clerk C JOIN CompanyConstruction D ON D.DepartID = C.DepartID "
                                    "WHERE C.ClerkID = 'E03'")).toString(), QStringLiteral("门市部"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT A.AffairName FROM Clerk C JOIN Affair A ON A.AffairID = C.AffairID WHERE C.ClerkID = 'E02'"))
                  .toString(), QStringLiteral("维修员"));
    // Imported staff get no password: Pass stays NULL.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT Pass FROM Clerk WHERE ClerkID = 'E02'")).isNull());

    // With no 部门 column and no .department, the clerk would sit at the top level, so the row is
    // refused.
    const ImportResult top = runImport(db(), csv(QStringLiteral("t.csv"), QStringLiteral("员工代号,员工姓名\nE09,孙八\n")),
                                       ImportOptions{.kind = ImportKind::Staff});
    EXPECT_EQ(texts(top.refusals), QStringList{"2:不能在最高级增加员工资料。"});
}

// N70 is expected to need an IMEI and EAR to refuse one. Row 4 has no warehouse and takes 门市. Row
// 5 repeats row 2's IMEI within the file. The three written rows, spread over two warehouses,
// become two SpillMaster bills marked 期初库存 under clerk E01.
TEST_P(ImportTest, OpeningStockAsOverflowBillsThatTheBooksExplain)
{
    db().execRaw(QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName) VALUES"
                                "('N70','001','诺基亚N70'),('EAR','002','耳机')"));
    const QString path = csv(QStringLiteral("stock.csv"),
                             QStringLiteral("仓库,商品编号,IMEI号,S/N号,颜色,数量,进价\n"
                                            "门市,N70,490154203237518,SN1,黑,,1500\n"
                                            "仓库二,N70,490154203237517,,,1,1450\n"
                                            ",EAR,,,,20,12.5\n"
                                            "门市,N70,490154203237518,,,,1500\n"
                                            "门市,EAR,356938035643809,,,,10\n"
                                            "门市,N70,,,,3,1500\n"
                                            "门市,XX,,,,1,1\n"
                                            "门市,EAR,,,紫,1,1\n"));
    const ImportResult r = runImport(db(), path, ImportOptions{.kind = ImportKind::Stock, .warehouse = QStringLiteral("门市"),
                                                               .clerk = QStringLiteral("E01"), .skipRefused = true});
    EXPECT_EQ(texts(r.refusals), (QStringList{"5:文件中IMEI号490154203237518重复。", "6:该商品不能有IMEI号。", "7:该商品必需有IMEI号。",
                                              "8:商品资料中没有该商品编号。", "9:没有颜色“紫”。"}));
    // A wrong check digit only warns; row 3 is still written.
    EXPECT_EQ(texts(r.warnings), QStringList{"3:IMEI号490154203237517：IMEI号的校验位应为8，请核对。"});
    EXPECT_EQ(r.rowsWritten, 3);
    EXPECT_EQ(count(QStringLiteral("SpillMaster")), 2);
    EXPECT_EQ(sqlvalue::toInt(scalar(QStringLiteral("SELECT count(*) FROM SpillMaster WHERE Resume = '期初库存' AND ClerkID = 'E01'"))), 2);
    EXPECT_EQ(sqlvalue::toInt(scalar(QStringLiteral("SELECT StockAmount FROM StockMaster WHERE MerchandiseID = 'EAR'"))), 20);
    // The purchase price is found through StockCost, whose OrderID matches the StockMaster
    // RecordID.
    EXPECT_EQ(Money::fromVariant(scalar(QStringLiteral("SELECT C.InCost FROM StockCost C JOIN StockMaster M ON M.RecordID = C.OrderID "
                                                       "WHERE M.MerchandiseID = 'EAR'"))),
              Money::parse(QStringLiteral("12.5")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT SN FROM StockDetail WHERE IMEI = '490154203237518'")).toString(), QStringLiteral("SN1"));
    // An empty result from CheckBooks means the stock, bills and costs written above agree with
    // each other.
    EXPECT_TRUE(store::CheckBooks(db()).isEmpty());

    // Held now: the same IMEI again is refused by the stock.
    const ImportResult again = runImport(db(), csv(QStringLiteral("again.csv"), QStringLiteral("商品编号,IMEI号,进价\nN70,490154203237518,1\n")),
                                         ImportOptions{.kind = ImportKind::Stock, .warehouse = QStringLiteral("门市"), .clerk = QStringLiteral("E01")});
    EXPECT_EQ(texts(again.refusals), QStringList{"2:库存中已经有该IMEI号。"});
}

// Both sheets must go through whole. The stock sheet spreads 5000 IMEI rows over goods G0 to G49.
TEST_P(ImportTest, LongSheetsInOneTransaction)
{
    QString goods = QStringLiteral("商品编号,商品名称\n");
    for (int i = 0; i < 2000; ++i)
        goods += QStringLiteral("G%1,商品%1\n").arg(i);
    const ImportResult g = runImport(db(), csv(QStringLiteral("g.csv"), goods),
                                     ImportOptions{.kind = ImportKind::Goods, .category = QStringLiteral("手机")});
    EXPECT_EQ(g.rowsWritten, 2000);
    QString stock = QStringLiteral("商品编号,IMEI号,进价\n");
    for (int i = 0; i < 5000; ++i)
        stock += QStringLiteral("G%1,86%2,100\n").arg(i % 50).arg(i, 13, 10, QLatin1Char('0'));
    const ImportResult s = runImport(db(), csv(QStringLiteral("s.csv"), stock),
                                     ImportOptions{.kind = ImportKind::Stock, .warehouse = QStringLiteral("门市"), .clerk = QStringLiteral("E01")});
    EXPECT_TRUE(s.refusals.isEmpty());
    EXPECT_EQ(count(QStringLiteral("StockDetail")), 5000);
    EXPECT_TRUE(store::CheckBooks(db()).isEmpty());
}

// The sheet is checked a page at a time: what a row is judged against (the
// stored keys, the rows before it, the stock held) holds across pages.
TEST_P(ImportTest, ChecksHoldAcrossPagesOfALongSheet)
{
    // The goods sheet has 1100 fresh rows. It is followed by G3, repeating an earlier page, on row
    // 1102, and by the stored OLD on row 1103. Both are refused, and G3 keeps its first name 商品3.
    db().execRaw(QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName) VALUES('OLD','002','旧货')"));
    QString goods = QStringLiteral("商品编号,商品名称\n");
    for (int i = 0; i < 1100; ++i)
        goods += QStringLiteral("G%1,商品%1\n").arg(i);
    goods += QStringLiteral("G3,又一个\nOLD,重复\n");
    const ImportResult g = runImport(db(), csv(QStringLiteral("g.csv"), goods),
                                     ImportOptions{.kind = ImportKind::Goods, .category = QStringLiteral("手机"), .skipRefused = true});
    EXPECT_EQ(texts(g.refusals), (QStringList{"1102:商品编号不能相同。", "1103:商品编号不能相同。"}));
    EXPECT_EQ(g.rowsWritten, 1100);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MerchandiseName FROM Merchandise WHERE MerchandiseID = 'G3'")).toString(), QStringLiteral("商品3"));

    const ImportOptions stock{.kind = ImportKind::Stock, .warehouse = QStringLiteral("门市"), .clerk = QStringLiteral("E01"), .skipRefused = true};
    // IMEI 860000000000001 is put in stock for G1 before the long sheet, so row 1003 meets it as
    // held stock.
    ASSERT_EQ(runImport(db(), csv(QStringLiteral("held.csv"), QStringLiteral("商品编号,IMEI号,进价\nG1,860000000000001,5\n")), stock).rowsWritten, 1);
    // Rows 2 to 1001 stock G2 by quantity. After them, G2 with an IMEI, the held G1 IMEI, G1
    // without an IMEI and the unknown NONE are refused. G1 with 860000000000002 is written, giving
    // 1001 rows and two stored IMEIs.
    QString s = QStringLiteral("商品编号,IMEI号,数量,进价\n");
    for (int i = 0; i < 1000; ++i)
        s += QStringLiteral("G2,,1,5\n");
    s += QStringLiteral("G2,860000000000099,,5\nG1,860000000000001,,5\nG1,,1,5\nNONE,,1,5\nG1,860000000000002,,5\n");
    const ImportResult r = runImport(db(), csv(QStringLiteral("s.csv"), s), stock);
    EXPECT_EQ(texts(r.refusals), (QStringList{"1002:该商品不能有IMEI号。", "1003:库存中已经有该IMEI号。", "1004:该商品必需有IMEI号。",
                                              "1005:商品资料中没有该商品编号。"}));
    EXPECT_EQ(r.rowsWritten, 1001);
    EXPECT_EQ(sqlvalue::toInt(scalar(QStringLiteral("SELECT count(*) FROM StockDetail WHERE IMEI <> ''"))), 2);
    EXPECT_EQ(sqlvalue::toInt(scalar(QStringLiteral("SELECT StockAmount FROM StockMaster WHERE MerchandiseID = 'G2'"))), 1000);
    EXPECT_TRUE(store::CheckBooks(db()).isEmpty());
}

VELMORA_ON_BOTH_ENGINES(ImportTest);

} // namespace
