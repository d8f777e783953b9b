#pragma once
// A statistic over several bill kinds as a union of parts. A part is one
// kind's rows: what they are read from (the kind's view by default), its date
// column, its partner (a column or a fixed text), its amounts, and the filters
// that leave it out or that it ignores. A run unions only the parts the ticked
// filters allow and puts each condition inside each part on that part's own
// columns, so a date range meets the part's own dated index.
#include "bill_kinds.h"
#include "report_filters.h"
#include "report_sql.h"

#include <QHash>
#include <functional>

struct ReportPart {
    QString key = {}; // "purchase": the filters' `parts` and `tickedBy` name the part by it
    BillKindId kind = BillKindId::Purchase;
    QString label = {};       // its 单据类型; empty: the kind's name
    QString from = {};        // what its rows are read from, "B" their alias; empty: the kind's view
    QString date = {};        // its date column; empty: the kind's own, on B
    QString partner = {};     // its partner's expression ("CL.ClientName")
    QString partnerText = {}; // or, with none, a fixed text shown in its place ("仓库报溢")
    QStringList amounts = {}; // its amount expressions, in the order of the union's columns
    QString tickedBy = {};    // a filter (a kind's box) without whose tick the part stays out
    QStringList leftOutBy = {}; // a tick on any of these leaves the part out (it has no such column)
    QStringList ignores = {};   // filters that put no condition on this part
    // A filter's own columns in this part, any of them matching; otherwise
    // the filter's column, where {date} and {partner} stand for the part's.
    QHash<QString, QStringList> columns = {};

    QString name() const;
    QString fromClause() const;
    QString dateColumn() const;
    QString partnerColumn() const; // the expression, or the fixed text quoted
};

// What one part's select is written with.
class PartQuery
{
public:
    PartQuery(Database *db, const QList<ReportFilterDef> &defs, const ReportFilters &values, const ReportPart &part,
              SqlParams &params);
    const ReportPart &part;
    SqlParams &params;
    // " and ..." for each ticked filter among `keys` (every filter when empty)
    // that the part does not ignore, each on the part's own columns.
    QString conditions(const QStringList &keys = {}) const;
    // The part's name as a quoted text for its select list.
    QString quotedName() const;

private:
    Database *db_;
    const QList<ReportFilterDef> &defs_;
    const ReportFilters &values_;
};

// The parts the ticked filters allow, in their order.
QList<const ReportPart *> partsInUnion(const QList<ReportPart> &parts, const QList<ReportFilterDef> &defs,
                                       const ReportFilters &values);

// "SELECT * FROM (<each part's select> UNION ALL ...) O" followed by `tail`
// (" ORDER BY O.日期"); no statement when the filters leave no part. db may
// be null where no filter looks a typed partner up.
using PartSelect = std::function<QString(const PartQuery &)>;
Statement unionStatement(Database *db, Engine engine, const QList<ReportPart> &parts,
                         const QList<ReportFilterDef> &defs, const ReportFilters &values, const PartSelect &select,
                         const QString &tail = {});
