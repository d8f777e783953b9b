// Opening stock: per warehouse one overflow bill (报溢单, 摘要 期初库存) saved
// through the bill save, so every line posts its batch and cost layer and
// the books check explains the stock.
#include "import_rows.h"

#include "dataset.h"
#include "goods_bill_kind.h"
#include "goods_bill_save.h"
#include "imei_check.h"
#include "money.h"
#include "order_number.h"

#include <map>
#include <optional>

namespace importer {

namespace {

// One line of an opening-stock bill. A handset line carries its IMEI and has an amount of 1. color
// is null when the row names none.
struct Line {
    QString goods, name, imei, sn;
    int amount = 1;
    Money cost;
    QVariant color;
};

// check refuses or accepts each row and files the accepted line under its warehouse. write then
// saves one overflow bill per warehouse, in warehouse-name order, because bills_ is a std::map.
class Stock : public KindImport
{
public:
    // The handler must be an existing clerk, and a named file warehouse must exist; otherwise the
    // whole import stops with DbError. Warehouse and color names are read once and used for every
    // row.
    Stock(Database &db, const ImportOptions &o) : db_(db), fileWarehouse_(o.warehouse), clerk_(o.clerk)
    {
        if (clerk_.isEmpty() || db.query(QStringLiteral("SELECT ClerkID FROM Clerk WHERE ClerkID = :c"), {{QStringLiteral("c"), clerk_}}).isEmpty())
            throw DbError(QStringLiteral("请选择经手人。"));
        const RowSet stores = db.query(QStringLiteral("SELECT StorehouseName FROM Storehouse"));
        for (int i = 0; i < stores.size(); ++i)
            warehouses_ << stores.value(i, 0).toString();
        if (!fileWarehouse_.isEmpty() && !warehouses_.contains(fileWarehouse_))
            throw DbError(QStringLiteral("没有仓库“%1”。").arg(fileWarehouse_));
        const RowSet colors = db.query(QStringLiteral("SELECT ColorName, ColorID FROM Color"));
        for (int i = 0; i < colors.size(); ++i)
            colors_.insert(colors.value(i, 0).toString(), colors.value(i, 1));
    }

    void check(const Row &row, QStringList &warnings) override
    {
        // The row's warehouse wins over the file's.
        const QString warehouse = row[QStringLiteral("Storehouse")].isEmpty() ? fileWarehouse_ : row[QStringLiteral("Storehouse")];
        if (warehouse.isEmpty())
            throw Refusal{QStringLiteral("请选择仓库。")};
        if (!warehouses_.contains(warehouse))
            throw Refusal{QStringLiteral("没有仓库“%1”。").arg(warehouse)};
        Line l;
        l.goods = row[QStringLiteral("MerchandiseID")];
        // names_ holds only the goods that prefetch found in Merchandise, so an unknown or empty
        // goods id is refused here.
        if (!names_.contains(l.goods))
            throw Refusal{QStringLiteral("商品资料中没有该商品编号。")};
        l.name = names_.value(l.goods);
        l.imei = row[QStringLiteral("IMEI")];
        l.sn = row[QStringLiteral("SN")];
        requireWidth(QStringLiteral("StockDetail"), QStringLiteral("IMEI"), QStringLiteral("IMEI号"), l.imei);
        requireWidth(QStringLiteral("StockDetail"), QStringLiteral("SN"), QStringLiteral("S/N号"), l.sn);
        // A row is a handset row exactly when it has an IMEI.
        const bool handset = !l.imei.isEmpty();
        // Handset or not is told by the stock held, else by the file's first row of the goods.
        const bool held = heldAsHandset(l.goods, handset);
        if (held != handset)
            throw Refusal{held ? QStringLiteral("该商品必需有IMEI号。") : QStringLiteral("该商品不能有IMEI号。")};
        if (handset) {
            // Duplicates are sought among the accepted rows of the whole file, and among the
            // stocked IMEIs of this page that prefetch has read.
            if (imeis_.contains(l.imei))
                throw Refusal{QStringLiteral("文件中IMEI号%1重复。").arg(l.imei)};
            if (inStock_.contains(l.imei))
                throw Refusal{QStringLiteral("库存中已经有该IMEI号。")};
            // A failing check digit only adds a warning; the row is still accepted.
            if (const QString w = imeiCheckDigitWarning(l.imei); !w.isEmpty())
                warnings << QStringLiteral("IMEI号%1：%2").arg(l.imei, w);
        }
        const QString amount = row[QStringLiteral("Amount")];
        // A handset row may leave the amount blank, which gives 1. Any other blank is refused by
        // wholeNumber, as is a number below 1.
        l.amount = amount.isEmpty() && handset ? 1 : wholeNumber(QStringLiteral("数量"), amount, 1);
        if (handset && l.amount != 1)
            throw Refusal{QStringLiteral("有IMEI号的商品每行数量为1。")};
        const QVariant cost = moneyValue(QStringLiteral("进价"), row[QStringLiteral("Cost")]);
        // The cost is required, so an empty cell refuses the row even though moneyValue returns
        // null for it.
        if (cost.isNull())
            throw Refusal{QStringLiteral("请输入进价。")};
        l.cost = cost.value<Money>();
        if (const QString color = row[QStringLiteral("Color")]; !color.isEmpty()) {
            if (!colors_.contains(color))
                throw Refusal{QStringLiteral("没有颜色“%1”。").arg(color)};
            l.color = colors_.value(color);
        }
        if (handset)
            imeis_.insert(l.imei);
        // try_emplace keeps the first accepted row's answer. It is set last, so a refused row
        // never fixes the rule.
        fileHandset_.try_emplace(l.goods, handset);
        bills_[warehouse].append(std::move(l));
        ++accepted_;
    }

    // For each warehouse, a batch-mode data set on the overflow bill's detail table is filled with
    // one row per line. The bill is then resolved and posted under a new order number, inside the
    // caller's transaction.
    void write() override
    {
        for (const auto &[warehouse, lines] : bills_) {
            DataSet ds(&db_);
            ds.setSql(QStringLiteral("SELECT * FROM %1 WHERE OrderID = ''").arg(overflowBill().detailTable));
            ds.setUpdateTable(overflowBill().detailTable, {QStringLiteral("RecordID")});
            ds.setBatchMode(true);
            ds.open();
            for (const Line &l : lines) {
                ds.append();
                ds.setValue(QStringLiteral("MerchandiseID"), l.goods);
                ds.setValue(QStringLiteral("MerchandiseName"), l.name);
                ds.setValue(QStringLiteral("IMEI"), l.imei);
                ds.setValue(QStringLiteral("SN"), l.sn);
                ds.setValue(QStringLiteral("Amount"), l.amount);
                ds.setValue(QStringLiteral("Cost"), QVariant::fromValue(l.cost));
                // TotalCost is cost times amount: a cost of 12.5 for 4 units gives 50.
                ds.setValue(QStringLiteral("TotalCost"), QVariant::fromValue(l.cost * l.amount));
                ds.setValue(QStringLiteral("MerchandiseColorID"), l.color);
                ds.post();
            }
            GoodsBillHeader h;
            h.orderId = NextOrderID(db_, overflowBill().masterTable);
            h.date = QDateTime::currentDateTime();
            h.storehouseName = warehouse;
            h.clerkId = clerk_;
            h.resume = QStringLiteral("期初库存");
            // The line count is passed in along with the header; the filled set follows in
            // postGoodsBill.
            const ResolvedBill bill = resolveGoodsBill(db_, overflowBill(), h, int(lines.size()));
            postGoodsBill(db_, overflowBill(), bill, ds, nullptr);
        }
    }

    int accepted() const override { return accepted_; }

    // names_ and handset_ grow across pages, and only goods not yet looked up are asked for.
    // inStock_ is rebuilt per page from the page's IMEIs. pageGoods keeps a goods id from being
    // sent twice for one page.
    void prefetch(const QList<Row> &rows) override
    {
        QSet<QString> pageGoods;
        QStringList goods, imeis, unknown;
        for (const Row &r : rows) {
            const QString g = r[QStringLiteral("MerchandiseID")];
            if (!g.isEmpty() && !pageGoods.contains(g)) {
                pageGoods.insert(g);
                if (!names_.contains(g))
                    goods << g;
                if (handset_.find(g) == handset_.end())
                    unknown << g;
            }
            if (!r[QStringLiteral("IMEI")].isEmpty())
                imeis << r[QStringLiteral("IMEI")];
        }
        if (!goods.isEmpty()) {
            const RowSet rs = readForKeys(
                db_, QStringLiteral("SELECT MerchandiseID, MerchandiseName FROM Merchandise WHERE MerchandiseID IN (SELECT V FROM %1)"), goods);
            for (int i = 0; i < rs.size(); ++i)
                names_.insert(sqlvalue::toString(rs.value(i, 0)), sqlvalue::toString(rs.value(i, 1)));
        }
        // Handset or not, as the stock held tells: none when none is held.
        if (!unknown.isEmpty()) {
            // Every goods asked about is first marked as holding nothing, so goods with no stock
            // are not asked again on later pages. The query then sets true when any held line has
            // an IMEI, and false otherwise.
            for (const QString &g : unknown)
                handset_[g] = std::nullopt;
            const RowSet rs = readForKeys(db_,
                                          QStringLiteral("SELECT M.MerchandiseID, MAX(CASE WHEN D.IMEI IS NOT NULL AND D.IMEI <> '' THEN 1 ELSE 0 END) "
                                                         "FROM StockDetail D JOIN StockMaster M ON M.RecordID = D.OrderID "
                                                         "WHERE M.NumberType IS NULL AND M.MerchandiseID IN (SELECT V FROM %1) "
                                                         "GROUP BY M.MerchandiseID"),
                                          unknown);
            for (int i = 0; i < rs.size(); ++i)
                handset_[sqlvalue::toString(rs.value(i, 0))] = sqlvalue::toInt(rs.value(i, 1)) == 1;
        }
        // Cleared first, so only this page's IMEIs count.
        inStock_.clear();
        if (!imeis.isEmpty()) {
            // Said as the unique index is, so the index answers.
            const RowSet rs = readForKeys(
                db_, QStringLiteral("SELECT IMEI FROM StockDetail WHERE IMEI IN (SELECT V FROM %1) AND IMEI IS NOT NULL AND IMEI <> ''"), imeis);
            for (int i = 0; i < rs.size(); ++i)
                inStock_.insert(sqlvalue::toString(rs.value(i, 0)));
        }
    }

private:
    // Checks in this order: the file's first accepted row, then the held stock, then this row
    // itself. When stock is held, that first row already had to agree with it, so asking the file
    // first gives the same answer.
    bool heldAsHandset(const QString &goods, bool thisRow) const
    {
        if (auto it = fileHandset_.find(goods); it != fileHandset_.end())
            return it->second;
        if (auto it = handset_.find(goods); it != handset_.end())
            return it->second.value_or(thisRow);
        return thisRow;
    }

    Database &db_;
    QString fileWarehouse_, clerk_;
    QStringList warehouses_;
    QHash<QString, QVariant> colors_;
    QSet<QString> imeis_, inStock_;
    QHash<QString, QString> names_; // goods → name, as read for the pages
    std::map<QString, std::optional<bool>> handset_; // by the stock held; none when none is held
    std::map<QString, bool> fileHandset_;            // by the first accepted row
    std::map<QString, QList<Line>> bills_; // warehouse → lines
    int accepted_ = 0;
};

} // namespace

std::unique_ptr<KindImport> stockImport(Database &db, const ImportOptions &o) { return std::make_unique<Stock>(db, o); }

} // namespace importer
