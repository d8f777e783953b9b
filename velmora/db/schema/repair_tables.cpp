// Repairs: tickets, their phrase lists, the sent-for-repair bill and the parts bills.
#include "dsl.h"

using namespace schemadsl;

// The sent-for-repair bill's tables and views (repair_send_tables.cpp), the
// parts bills' (repair_parts_tables.cpp).
void addSendForRepairTables(SchemaPart &p);
void addRepairPartsTables(SchemaPart &p);
void addRepairEarningTables(SchemaPart &p);
void addRepairSearchViews(SchemaPart &p);

namespace {

TableDef maintainTable()
{
    const auto t = [](const char *n, int w) { return text(QString::fromLatin1(n), w); };
    const auto i = [](const char *n) { return integer(QString::fromLatin1(n)); };
    const auto b = [](const char *n) { return boolean(QString::fromLatin1(n)); };
    const auto d = [](const char *n) { return datetime(QString::fromLatin1(n)); };
    // MerchandiseID has no foreign key: a model the catalogue does not know is kept as typed.
    return {QStringLiteral("Maintain"),
            {text(QStringLiteral("OrderID"), 25, true),
             t("ClerkID", 25), t("ClerkName", 20), t("DepartID", 15), d("MaintainDate"), t("telxh", 50),
             t("BuyerID", 15), t("IMEI", 25), t("SN", 25), t("MerchandiseID", 25), i("ColorID"), d("BuyDate"),
             t("BuyAddress", 48), t("SJFJ", 255), b("DC"), b("CDQ"), t("SIM", 25), t("WGSM", 255),
             t("WGSMQT", 255), b("FTWZ"), t("GZXX", 255), t("GZXXQT", 255), i("CXPL"), t("WXFS", 255),
             t("WXFSqt", 255), i("SFBX"), t("SFSM", 255), t("AcceptClerkID", 25), i("SFTGBJ"), t("BJSM", 255),
             t("GZSM", 255), t("CLFF", 255), t("SYPJ", 255), t("KHFWWD", 50), b("FWTD"),
             t("MaintainClerkID", 25), d("FinishDate"), d("TakeDate"), boolean(QStringLiteral("States"), QStringLiteral("1"))},
            {QStringLiteral("OrderID")},
            {},
            {index(QStringLiteral("ix_maintain_date"), {QStringLiteral("MaintainDate")}),
             index(QStringLiteral("ix_maintain_imei"), {QStringLiteral("IMEI")})}};
}

// A phrase list: one column named like its table, the phrase is the key.
// Phrases are appended to 255-character ticket fields after a space, so a
// phrase is at most 254; service points fill the ticket's 50-character field.
TableDef phraseTable(const QString &table, const QString &column, int width)
{
    return {table, {text(column, width, true)}, {column}, {}, {}};
}

ViewDef view(const QString &name, const QString &select)
{
    const QString sql = QStringLiteral("CREATE VIEW %1 AS %2").arg(name, select);
    return {name, [sql](const Dialect &) { return QStringList{sql}; }, {}};
}

// Earlier tickets of a handset, under the captions the history grid shows.
const char *const kHistorySelect =
    "SELECT W.OrderID AS \"维修单号\", W.BuyerID AS \"客户姓名\", W.telxh AS \"联系电话\", "
    "W.MaintainDate AS \"送修日期\", W.ClerkName AS \"接机员\", W.BuyDate AS \"购买日期\", "
    "W.BuyAddress AS \"购机地点\", COALESCE(M.MerchandiseName, W.MerchandiseID) AS \"手机型号\", "
    "W.IMEI AS \"IMEI号\", W.SN AS \"S/N号\", W.GZXX AS \"故障现象\", W.WXFS AS \"维修方式确认\", "
    "W.SFBX AS \"是否保修\", W.SFTGBJ AS \"是否提供备机\", W.FinishDate AS \"修复日期\" "
    "FROM Maintain W LEFT JOIN Merchandise M ON M.MerchandiseID = W.MerchandiseID";

} // namespace

SchemaPart repairSchema()
{
    SchemaPart p;
    p.name = QStringLiteral("repair");
    p.tables << maintainTable()
             << phraseTable(QStringLiteral("WGSM"), QStringLiteral("WGSM"), 254)
             << phraseTable(QStringLiteral("sjfj"), QStringLiteral("SJFJ"), 254)
             << phraseTable(QStringLiteral("gzxx"), QStringLiteral("GZXX"), 254)
             << phraseTable(QStringLiteral("wxfs"), QStringLiteral("WXFS"), 254)
             << phraseTable(QStringLiteral("KHFWWD"), QStringLiteral("KHFWWD"), 50);

    // The list reads the goods name beside the stored model; an unknown model shows as typed.
    p.views << view(QStringLiteral("wxd_view"),
                    QStringLiteral("SELECT W.OrderID, W.MerchandiseID, COALESCE(M.MerchandiseName, W.MerchandiseID) "
                                   "AS MerchandiseName, W.ClerkName, W.BuyerID, W.telxh, W.IMEI, W.MaintainDate, "
                                   "W.States, W.SFBX FROM Maintain W "
                                   "LEFT JOIN Merchandise M ON M.MerchandiseID = W.MerchandiseID"))
            << view(QStringLiteral("wxjlList_view"), QString::fromUtf8(kHistorySelect))
            << view(QStringLiteral("wxjlList2_view"), QString::fromUtf8(kHistorySelect))
            << view(QStringLiteral("wxjhList_view"),
                    QStringLiteral("SELECT B.OrderID AS \"进货单据号\", C.ClientName AS \"供应商\", "
                                   "D.MerchandiseName AS \"商品名称\", D.IMEI AS \"IMEI号\", B.BuyDate AS \"进货日期\", "
                                   "K.ClerkName AS \"经手人\", D.Spec AS \"规格\", F.ConfigName AS \"配置\", "
                                   "D.SN AS \"S/N号\", O.ColorName AS \"颜色\" "
                                   "FROM BuyDetail D JOIN BuyMaster B ON B.OrderID = D.OrderID "
                                   "LEFT JOIN Client C ON C.ClientID = B.ClientID "
                                   "LEFT JOIN Clerk K ON K.ClerkID = B.ClerkID "
                                   "LEFT JOIN Config F ON F.ConfigID = D.MerchandiseConfigID "
                                   "LEFT JOIN Color O ON O.ColorID = D.MerchandiseColorID"));
    // Offered from the start; the user may delete it, so it is not put back.
    p.seeds << SeedRows{QStringLiteral("wxfs"), {QStringLiteral("WXFS")}, {{QStringLiteral("返厂维修")}}, false};
    addSendForRepairTables(p);
    addRepairPartsTables(p);
    addRepairEarningTables(p);
    addRepairSearchViews(p);
    return p;
}
