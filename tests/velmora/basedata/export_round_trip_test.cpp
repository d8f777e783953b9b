// A list exported (导出) from the goods, partner and staff windows imports
// back into an empty shop with every exported column as it was: the file
// given its category, partner kind or department, 行号 ignored, 是/否 read
// back, the system partners passed over as already there.
#include "commodity.h"
#include "corporation.h"
#include "import.h"
#include "manpower.h"
#include "sheet_reader.h"
#include "testapp.h"

#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

class ExportRoundTripTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        // Each test gets two separate shops from the same engine: data is put into `from` and
        // exported there, and the file is imported into `to`.
        from = shop();
        to = shop();
    }
    // Both shops have the category and the department the file is given.
    std::unique_ptr<TestApp> shop()
    {
        auto app = std::make_unique<TestApp>(GetParam());
        // Both shops need category 001 and department 001. The import options name them, and the
        // re-export from `to` must show the same category and department as the one from `from`.
        app->db().execRaw(QStringLiteral("INSERT INTO MerchandiseType(MerchandiseTypeID, MerchandiseTypeName, UpMerchandiseTypeID) "
                                         "VALUES('001','手机','')"));
        app->db().execRaw(QStringLiteral("INSERT INTO CompanyConstruction(DepartID, DepartName, UpDepartID) VALUES('001','门市部','')"));
        return app;
    }
    // What the window's 导出 wrote, row by row without 行号.
    template <class W>
    QList<QStringList> exported(TestApp &app, const QString &category = {})
    {
        // The window is built on the stack with the shop's context and is given full rights before
        // it is shown.
        W window(app.ctx);
        window.setFullRights(true);
        window.show();
        // The goods window lists the category chosen in its tree.
        if (!category.isEmpty()) {
            // `template` is needed because `W` is a dependent type.
            auto *tree = window.template findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
            EXPECT_NE(tree, nullptr);
            // A missing tree gives an empty list, so the size check below fails the test instead
            // of dereferencing null.
            const QList<QTreeWidgetItem *> found = tree ? tree->findItems(category, Qt::MatchExactly | Qt::MatchRecursive) : QList<QTreeWidgetItem *>();
            EXPECT_EQ(found.size(), 1);
            // Returning no rows makes the caller's size assertion or comparison fail.
            if (found.size() != 1)
                return {};
            tree->setCurrentItem(found.first());
        }
        auto *button = window.template findChild<QPushButton *>(QStringLiteral("ExportButton"));
        EXPECT_NE(button, nullptr);
        if (!button)
            return {};
        // An export counts only if the click opens exactly one new URL. The last opened URL is
        // then taken as the written file.
        const qsizetype before = app.dialogs.openedUrls.size();
        button->click();
        // On failure, the texts of every dialog shown are printed, so an export error message
        // shows up in the test output.
        EXPECT_EQ(app.dialogs.openedUrls.size(), before + 1) << app.dialogs.texts().join(u'\n').toStdString();
        if (app.dialogs.openedUrls.size() == before)
            return {};
        // `path` is what bringIn imports. Each call overwrites it, so the export from `from` must
        // come before bringIn.
        path = app.dialogs.openedUrls.last();
        QList<QStringList> rows;
        // The first row read is the header, so the 行号 column is found there. It stays -1 if the
        // header has none.
        int lineColumn = -1;
        importer::readSheet(path, QString(), [&](int, const QStringList &cells) {
            // Example: a header of [行号, 商品编号, 商品名称] gives lineColumn 0, and cell 0 is then dropped
            // from the header and from every data row.
            if (rows.isEmpty())
                lineColumn = int(cells.indexOf(QStringLiteral("行号")));
            QStringList row = cells;
            // The bound check keeps a row shorter than the header from being cut at a column it
            // does not have.
            if (lineColumn >= 0 && lineColumn < row.size())
                row.removeAt(lineColumn);
            rows << row;
            return true;
        });
        return rows;
    }
    // Imports `path` into `to`. Each refused row becomes a non-fatal failure carrying its row
    // number and text, and the import must report that it wrote.
    importer::ImportResult bringIn(const importer::ImportOptions &o)
    {
        const importer::ImportResult r = importer::runImport(to->db(), path, o);
        for (const importer::RowNote &n : r.refusals)
            ADD_FAILURE() << "row " << n.row << ": " << n.text.toStdString();
        EXPECT_TRUE(r.written);
        return r;
    }

    std::unique_ptr<TestApp> from, to;
    QString path;
};

TEST_P(ExportRoundTripTest, Goods)
{
    Database &db = from->db();
    // Config rows are later referred to by name through subqueries, so the generated ConfigID
    // values never matter.
    db.execRaw(QStringLiteral("INSERT INTO Config(ConfigName) VALUES('标配'),('豪华')"));
    // Every value must come back unchanged for the final comparison to hold. These include the
    // leading zeros of 007, the numeric-looking 1.50, a 15-digit code, a name starting with '=', a
    // comma in Spec, quotes and a newline in Remark, inner spaces, and NULL beside empty strings.
    db.exec(QStringLiteral("INSERT INTO Merchandise(MerchandiseID, MerchandiseTypeID, MerchandiseName, Unit, Spec, ProducingArea, "
                           "Rank, Magistral, MerchandiseConfigID, Remark) VALUES"
                           "('007','001','星河 S1','台','S1, 黑','深圳','A',1,(SELECT ConfigID FROM Config WHERE ConfigName='豪华'),'\"新\"款'),"
                           "('1.50','001','数据线',NULL,NULL,NULL,NULL,0,NULL,NULL),"
                           "('860000000000001','001','=1+1','部','','中 间 空格','B',0,"
                           "(SELECT ConfigID FROM Config WHERE ConfigName='标配'),'两\n行')"));
    const QList<QStringList> before = exported<TFSetup_commodity>(*from, QStringLiteral("手机"));
    // 4 rows = header + 3 goods.
    ASSERT_EQ(before.size(), 4);
    const importer::ImportResult r =
        bringIn({.kind = importer::ImportKind::Goods, .category = QStringLiteral("手机")});
    EXPECT_EQ(r.rowsWritten, 3);
    EXPECT_EQ(exported<TFSetup_commodity>(*to, QStringLiteral("手机")), before);
}

TEST_P(ExportRoundTripTest, PartnersWithTheSystemOnesPassedOver)
{
    from->db().exec(QStringLiteral("INSERT INTO Client(ClientID, ClientTypeID, ClientName, Phone, Fax, LinkMan, LinkPhone, CostType, "
                                   "Cost, FactCost, ClientUpper) VALUES"
                                   "('0101','02','客户甲','010-1234','0086 10 5678','王五','13800138000',1,0,0,0),"
                                   "('K2','02','客户乙',NULL,NULL,NULL,NULL,1,0,0,0)"));
    const QList<QStringList> before = exported<TFSetup_corporation>(*from);
    // The export lists the two inserted clients plus the header plus the system partners, so at
    // least 3 rows.
    ASSERT_GE(before.size(), 3);
    const importer::ImportResult r = bringIn({.kind = importer::ImportKind::Partners, .partnerKind = QStringLiteral("客户")});
    EXPECT_EQ(r.rowsWritten, 2);
    // Every row besides the header and the two inserted clients is a system partner that `to`
    // already has. For example, an export of 5 rows must pass over 2.
    EXPECT_EQ(r.rowsPassed, int(before.size()) - 3);
    EXPECT_EQ(exported<TFSetup_corporation>(*to), before);
    EXPECT_EQ(to->db().scalar(QStringLiteral("SELECT count(*) FROM Client WHERE ClientID IN ('0101','K2') AND ClientTypeID = '02'")).toInt(), 2);
}

TEST_P(ExportRoundTripTest, Staff)
{
    Database &db = from->db();
    db.execRaw(QStringLiteral("INSERT INTO Affair(AffairName) VALUES('店长'),('营业员')"));
    // Birth is bound as a QDateTime at midnight, and the round trip compares it through the
    // exported text.
    db.exec(QStringLiteral("INSERT INTO Clerk(ClerkID, ClerkName, DepartID, Sex, Birth, Phone, AffairID) VALUES"
                           "('001','张三','001','男',:b,'0755-1',NULL),"
                           "('E2','李四','001','女',NULL,NULL,NULL)"),
            {{QStringLiteral("b"), QDateTime(QDate(1990, 5, 1), QTime(0, 0))}});
    // The duty is set by name lookup, so the check does not depend on which AffairID the engine
    // assigned.
    db.execRaw(QStringLiteral("UPDATE Clerk SET AffairID = (SELECT AffairID FROM Affair WHERE AffairName='营业员') WHERE ClerkID='001'"));
    const QList<QStringList> before = exported<TFSetup_manpower>(*from);
    // 3 rows = header + 2 clerks.
    ASSERT_EQ(before.size(), 3);
    const importer::ImportResult r = bringIn({.kind = importer::ImportKind::Staff, .department = QStringLiteral("门市部")});
    EXPECT_EQ(r.rowsWritten, 2);
    EXPECT_EQ(exported<TFSetup_manpower>(*to), before);
}

} // namespace

VELMORA_ON_BOTH_ENGINES(ExportRoundTripTest);
