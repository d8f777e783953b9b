#pragma once
// The search centre's bill kinds as descriptions: each kind gives its tables,
// date column, the expressions of the list's columns, how its amount is
// formed and which line conditions it honours. The centre is a union of one
// part per kind: a part takes part when its kind's box is ticked and it
// honours every ticked line condition.
#include "report_union.h"

#include <QList>
#include <QString>
#include <optional>

// The right-hand line conditions, as bits.
enum LineCondition {
    GoodsNumberLine = 0x1, // 商品编号
    GoodsNameLine = 0x2,   // 商品名称
    ImeiLine = 0x4,        // IMEI号
    SnLine = 0x8,          // S/N
    SalespersonLine = 0x10 // 业务员
};

struct BillSearchKind {
    BillKindId kind = BillKindId::Purchase;
    int id = 0;          // kind number, also the list's ID
    QString name;        // 单据类型
    QString master, detail;
    QString dateColumn;  // the master's
    bool partner = false;        // 往来单位 from the master's ClientID
    QString inStorehouse;        // master column for 收货仓库; empty: ''
    QString outStorehouse;       // master column for 发货仓库; empty: ''
    QString handler = QStringLiteral("ClerkID");
    // Kinds 1-4: one row per bill with the master's amounts and account.
    bool masterAmounts = false;
    bool outerJoins = false;     // warehouse, partner and clerk may be missing
    // Otherwise: the lines' column summed per bill (TotalCost or Cost).
    QString lineAmount;
    int honoured = 0;            // LineCondition bits this kind can answer
    // Where its line conditions look (empty: the detail table).
    QString lineSource;
};

// The fourteen bill kinds, by number.
const QList<BillSearchKind> &billSearchKinds();
const BillSearchKind *billSearchKind(int id);

// Which of the ticked kinds take part under the ticked line conditions: a
// kind stays when it honours every one of them.
QList<int> kindsInUnion(const QList<int> &ticked, int lineConditions);

// What the condition panel holds; an empty optional is an unticked box.
struct CenterSearch {
    QList<int> kinds;
    std::optional<QString> number, partner, handler;
    std::optional<DateRange> dates;
    std::optional<QString> storehouse; // a warehouse name: either warehouse matches
    std::optional<QString> goodsNumber, goodsName, imei, sn, salesperson;

    int lineConditions() const;
};

// The centre's panel by key: a box per kind (the kind's key), "all", "number",
// "dates", "partner", "store", "handler" and the line conditions
// "goodsNumber", "goodsName", "imei", "salesperson", "sn".
const QList<ReportFilterDef> &centerFilters();
// A part per kind, the kind's box its tick.
const QList<ReportPart> &centerParts();
ReportFilters centerValues(const CenterSearch &search);
// The union of the parts the panel allows; no statement when it allows none.
Statement centerStatement(Engine engine, const ReportFilters &values);
Statement buildCenterStatement(const CenterSearch &search, Engine engine = Engine::SQLite);
