// Each number search, statistic and bill viewer prints through its template:
// the template is found and well formed, and the printed page carries the
// rows and the variables the window hands over.
#include "bill_viewer.h"
#include "number_details.h"
#include "number_find.h"
#include "number_report_fixture.h"
#include "number_stat.h"
#include "report_preview.h"

#include <QFile>
#include <QTextDocument>

// Adds the print templates and four bills to the shop. After SetUp neither bought number is left
// in stock: one was sold from Two and one was lost in One.
class NumberReportPrintTest : public NumberReportTest
{
protected:
    void SetUp() override
    {
        NumberReportTest::SetUp();
        // Links the app folder's report entry to the templates and makes the app folder the
        // program folder, so windows look for templates there.
        ASSERT_TRUE(
            QFile::link(QStringLiteral(VELMORA_REPORT_DIR), app->dir.filePath(QStringLiteral("report"))));
        app->ctx.programFolder = app->dir.path();
        buy(QStringLiteral("R1"), day(1), QStringLiteral("移动"), One,
            {QStringLiteral("13900000001"), QStringLiteral("13900000002")});
        // 13900000001 moves to Two before it is sold there; 13900000002 stays in One until it is
        // lost.
        transfer(QStringLiteral("T1"), day(2), One, Two, {QStringLiteral("13900000001")});
        sell(QStringLiteral("S1"), day(3), Two, {QStringLiteral("13900000001")});
        lose(QStringLiteral("L1"), day(3), One, {QStringLiteral("13900000002")});
    }
    // The text of the next print preview.
    QString printed(const std::function<void()> &print)
    {
        QString text;
        app->dialogs.onDialog([&](QDialog *d) {
            auto *preview = qobject_cast<TFfrPrview *>(d);
            EXPECT_TRUE(preview && preview->report());
            if (preview && preview->report())
                text = preview->report()->document().toPlainText();
            return 0;
        });
        print();
        EXPECT_TRUE(said().isEmpty()) << said().join(u' ').toStdString();
        return text;
    }
};

TEST_P(NumberReportPrintTest, EveryListPrintsItsRowsAndSums)
{
    struct Case {
        std::function<TFReport *()> make;
        QStringList shown;
    };
    const Case cases[] = {
        {[this] { return new TFReport(app->ctx, numberStockReport()); },
         {"号码库存", "13900000001", "已销售", "已报损"}},
        {[this] { return new TFReport(app->ctx, numberBillSearchReport()); }, {"号码单据查找", "号码调拨单", "T1", "二店"}},
        {[this] { return new TFReport(app->ctx, numberGeneralSearchReport()); },
         {"号码通用查找", "13900000002", "已报损", "5.00"}},
        // 累进 2, 报损 1, 库存 0 in the sums row
        {[this] { return new TFReport(app->ctx, numberStockStatReport()); },
         {"号码库存统计", "报损数", "合计\n\n\n2\n1\n1\n1\n5.00\n1\n0"}},
        {[this] { return new TFReport(app->ctx, numberSaleStatReport()); },
         {"号码销售统计", "仓库名称：所有仓库", "二店", "100.00"}},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TFReport> w(c.make());
        SCOPED_TRACE(w->objectName().toStdString());
        w->show();
        untickAll(*w);
        // The sales statistic runs grouped over every warehouse, matching the "所有仓库" text it must
        // print.
        if (w->objectName() == QStringLiteral("TFNumber_stat_sell"))
            setFilter(*w, u"byStore", QStringLiteral("所有仓库"));
        w->run();
        const QString text = printed([&] { w->printSummary(); });
        for (const QString &s : c.shown)
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
    }
}

TEST_P(NumberReportPrintTest, EveryBillKindPrintsItsHeaderAndLines)
{
    struct Case {
        const char *kind, *order;
        QStringList shown;
    };
    const Case cases[] = {
        {"号码入库单", "R1", {"号码入库单", "类型：移动", "收货仓库：一店", "13900000002", "20.00"}},
        {"号码调拨单", "T1", {"号码调拨单", "调出仓库：一店", "调入仓库：二店", "13900000001"}},
        {"号码销售单", "S1", {"号码销售单", "销售仓库：二店", "李四", "100.00"}},
        {"号码报损单", "L1", {"号码报损单", "报损仓库：一店", "13900000002", "摘要：摘要"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.order);
        QString text;
        // showNumberBill opens the bill in a TFBillViewer dialog; the handler prints from inside
        // it and keeps the preview text.
        app->dialogs.onDialog([&](QDialog *d) {
            auto *v = qobject_cast<TFBillViewer *>(d);
            EXPECT_TRUE(v);
            if (v)
                text = printed([v] { v->print(); });
            return 0;
        });
        EXPECT_TRUE(
            showNumberBill(app->ctx, nullptr, QString::fromUtf8(c.kind), QString::fromLatin1(c.order)));
        for (const QString &s : c.shown)
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
    }
}

VELMORA_ON_BOTH_ENGINES(NumberReportPrintTest);
