/*
 * Shared lookups, combo fillers, checks and query helpers, all run on the one database connection
 * held by TFData. Most lookups go through first(), which reads the first column of the first row
 * and otherwise gives back a fallback chosen per function: the input itself, an empty string, or
 * kNotFound. FindClerk matches a text against clerk code or name, and ResolveClerkBox uses it to
 * rewrite a combo's text and the caller's clerkId together. AddCondition builds a parameterised
 * WHERE text, RunSQL and OpenSQL reopen a DataSet on it, and SaveBatch writes a data set's cached
 * rows.
 */
#include "helpers.h"

#include "app_context.h"
#include "contains.h"
#include "dataset.h"
#include "dialogs.h"
#include "small_dialogs.h"
#include "tfdata.h"

#include <QComboBox>

const QString kNotFound = QStringLiteral("''");

namespace {
// Every query in this file goes through this one connection of TFData.
Database &db(TFData &data) { return data.ADOConnection1; }

// Answers the first column of the first row as text, or otherwise when the query returns no rows.
// Further rows are ignored, so a name shared by two records yields whichever the engine lists
// first.
QString first(TFData &data, const QString &sql, const Params &params, const QString &otherwise)
{
    const RowSet rs = db(data).query(sql, params);
    return rs.isEmpty() ? otherwise : sqlvalue::toString(rs.value(0, 0));
}

// Clears the box, then adds one item per row from the given column in query order. The current
// index is left to the caller.
void fill(QComboBox *box, const RowSet &rs, int column)
{
    box->clear();
    for (int i = 0; i < rs.size(); ++i)
        box->addItem(sqlvalue::toString(rs.value(i, column)));
}
} // namespace

// Selects the first clerk and writes that clerk's code into clerkId. With no clerks the box is
// left empty and clerkId keeps whatever the caller passed in.
void FillClerkCombo(TFData &data, QComboBox *box, QString &clerkId)
{
    const RowSet rs = db(data).query(QStringLiteral("Select ClerkName,ClerkID From Clerk"));
    fill(box, rs, 0);
    if (!rs.isEmpty()) {
        box->setCurrentIndex(0);
        box->setEditText(rs.value(0, 0).toString());
        clerkId = rs.value(0, 1).toString();
    }
}

void FillStorehouseCombo(TFData &data, QComboBox *box)
{
    fill(box, db(data).query(QStringLiteral("Select StorehouseName From Storehouse ORDER BY StorehouseID")), 0);
    if (box->count() > 0)
        box->setCurrentIndex(0);
}

void FillAccountCombo(TFData &data, QComboBox *box)
{
    fill(box, db(data).query(QStringLiteral("Select AccountName From CostAccount ORDER BY AccountID")), 0);
    if (box->count() > 0)
        box->setCurrentIndex(0);
}

// Unlike FillAccountCombo, no item is made current, so the box starts without a selection.
void FillAccountList(TFData &data, QComboBox *box)
{
    fill(box, db(data).query(QStringLiteral("Select accountname From costaccount ORDER BY AccountID")), 0);
}

QString GetClientID(TFData &data, const QString &name) { return partnerIdContaining(db(data), name); }

// No match gives the name itself back, so a caller cannot tell a found ID from an unknown name.
QString GetDepartID(TFData &data, const QString &name)
{
    return first(data, QStringLiteral("Select DepartID From CompanyConstruction Where DepartName=:n"), {{QStringLiteral("n"), name}}, name);
}

QString GetClientName(TFData &data, const QString &id)
{
    return first(data, QStringLiteral("Select ClientName From Client Where ClientID=:id"), {{QStringLiteral("id"), id}}, id);
}

QString GetClerkName(TFData &data, const QString &id)
{
    return first(data, QStringLiteral("Select ClerkName From Clerk Where ClerkID=:id"), {{QStringLiteral("id"), id}}, id);
}

// The same text is tried as a code and as a name. Ordering by ClerkID decides the winner: if the
// text is one clerk's code and another clerk's name, the lower ClerkID is taken. Both outputs are
// emptied when nothing matches.
bool FindClerk(TFData &data, const QString &text, QString &clerkId, QString &clerkName)
{
    const RowSet rs = db(data).query(QStringLiteral("Select ClerkID,ClerkName From Clerk Where ClerkID=:t or ClerkName=:t ORDER BY ClerkID"),
                                     {{QStringLiteral("t"), text}});
    clerkId = rs.isEmpty() ? QString() : rs.value(0, 0).toString();
    clerkName = rs.isEmpty() ? QString() : rs.value(0, 1).toString();
    return !rs.isEmpty();
}

void ResolveClerkBox(TFData &data, QComboBox *box, QString &clerkId)
{
    // Two clerks may share a name: the one already chosen stays while the box shows its name.
    if (!clerkId.isEmpty() && !box->currentText().isEmpty() &&
        !db(data).query(QStringLiteral("Select ClerkID From Clerk Where ClerkID=:id and ClerkName=:n"),
                        {{QStringLiteral("id"), clerkId}, {QStringLiteral("n"), box->currentText()}})
             .isEmpty())
        return;
    // Reached when no clerk is chosen yet, or when the box text no longer names the chosen clerk.
    // A miss leaves clerkId and the box text both empty.
    QString name;
    FindClerk(data, box->currentText(), clerkId, name);
    // The box's signals stay blocked while its text is rewritten, so handlers on text changes do
    // not fire again for this change.
    const QSignalBlocker block(box);
    box->setEditText(name);
}

// These three numeric-ID lookups give an empty string when the ID is unknown.
QString GetBuyerName(TFData &data, qlonglong id)
{
    return first(data, QStringLiteral("Select BuyerName From Buyer Where BuyerID=:id"), {{QStringLiteral("id"), id}}, {});
}

QString GetColorName(TFData &data, qlonglong id)
{
    return first(data, QStringLiteral("Select ColorName From Color Where ColorID=:id"), {{QStringLiteral("id"), id}}, {});
}

QString GetConfigName(TFData &data, qlonglong id)
{
    return first(data, QStringLiteral("Select ConfigName From Config Where ConfigID=:id"), {{QStringLiteral("id"), id}}, {});
}

void FillGoodsFields(TFData &data, DataSet &ds, const QString &id)
{
    const RowSet rs = db(data).query(QStringLiteral("Select MerchandiseName,Unit,Spec,MerchandiseConfigID From Merchandise "
                                                    "WHERE MerchandiseID = :id"),
                                     {{QStringLiteral("id"), id}});
    // When the goods is unknown, the row is left exactly as it was; nothing is cleared.
    if (rs.isEmpty())
        return;
    ds.setValue(QStringLiteral("MerchandiseName"), rs.value(0, 0).toString());
    ds.setValue(QStringLiteral("Unit"), rs.value(0, 1).toString());
    ds.setValue(QStringLiteral("Spec"), rs.value(0, 2).toString());
    // The configuration ID is stored as the raw value rather than as text, so it keeps its numeric
    // type.
    ds.setValue(QStringLiteral("MerchandiseConfigID"), rs.value(0, 3));
}

QString LookupStorehouseName(TFData &data, const QVariant &id)
{
    return first(data, QStringLiteral("Select Storehousename From Storehouse where Storehouseid=:aa"), {{QStringLiteral("aa"), id}}, kNotFound);
}

QString LookupStorehouseID(TFData &data, const QString &name)
{
    return first(data, QStringLiteral("Select StorehouseId From Storehouse where StorehouseName=:aa"), {{QStringLiteral("aa"), name}}, kNotFound);
}

QString LookupClerkID(TFData &data, const QString &name)
{
    // Unlike its neighbours, this lookup falls back to an empty string instead of kNotFound.
    return first(data, QStringLiteral("Select ClerkID From Clerk where ClerkName =:aa"), {{QStringLiteral("aa"), name}}, {});
}

QString LookupAccountID(TFData &data, const QString &name)
{
    return first(data, QStringLiteral("Select accountid From costaccount where accountname=:aa"), {{QStringLiteral("aa"), name}}, kNotFound);
}

QString LookupAccountName(TFData &data, const QVariant &id)
{
    return first(data, QStringLiteral("Select accountname From costaccount where accountid=:aa"), {{QStringLiteral("aa"), id}}, kNotFound);
}

QString LookupClientID(TFData &data, const QString &name)
{
    return first(data, QStringLiteral("Select ClientID From Client where ClientName=:aa"), {{QStringLiteral("aa"), name}}, kNotFound);
}

void WarnStockUpper(AppContext &app, QWidget *parent, qlonglong quantity, qlonglong upper, const QString &name)
{
    // An upper limit of 0 means no limit. For example, upper 10 with quantity 12 warns; upper 0
    // with quantity 500 does not.
    if (upper != 0 && upper < quantity)
        app.dialogs.warn(parent, QStringLiteral("商品：") + name + QStringLiteral(" 库存数量已经超过库存上限。"));
}

void WarnStockLower(AppContext &app, QWidget *parent, qlonglong quantity, qlonglong lower, const QString &name)
{
    // There is no zero exemption here: lower 0 only warns when the quantity is negative.
    if (quantity < lower)
        app.dialogs.warn(parent, QStringLiteral("商品：") + name + QStringLiteral("库存数量已经小于库存下限。"));
}

// The goods' stock history decides the rule. If any stocked line of this goods lacks an IMEI, no
// IMEI may be given. If any has one, an IMEI is required.
bool CheckIMEI(AppContext &app, QWidget *parent, const QString &imei, const QString &merchandiseId, bool mustBeNew)
{
    Database &d = db(app.data);
    const QString stocked = QStringLiteral("Select count(*) From StockMaster JOIN StockDetail ON StockMaster.RecordID=StockDetail.OrderID "
                                           "Where StockMaster.MerchandiseID=:id AND ");
    const Params goods{{QStringLiteral("id"), merchandiseId}};
    auto refuse = [&](const QString &text) {
        app.dialogs.warn(parent, text);
        return false;
    };
    if (!imei.isEmpty()) {
        if (sqlvalue::toInt(d.scalar(stocked + QStringLiteral("COALESCE(StockDetail.IMEI,'')=''"), goods)) > 0)
            return refuse(QStringLiteral("该商品不能有IMEI号。"));
        // The IMEI is counted across all of StockDetail, not just this goods' lines. mustBeNew
        // (stocking in) requires it to be absent; otherwise (taking out) it must already be
        // present.
        const bool inStock = sqlvalue::toInt(d.scalar(QStringLiteral("Select count(*) From StockDetail where IMEI=:imei"),
                                                      {{QStringLiteral("imei"), imei}})) > 0;
        if (mustBeNew && inStock)
            return refuse(QStringLiteral("库存中已经有该IMEI号。"));
        if (!mustBeNew && !inStock)
            return refuse(QStringLiteral("库存中没有该IMEI号。"));
        return true;
    }
    // With an empty IMEI, only lines whose IMEI is a non-empty text make it required.
    if (sqlvalue::toInt(d.scalar(stocked + QStringLiteral("StockDetail.IMEI<>''"), goods)) > 0)
        return refuse(QStringLiteral("该商品必需有IMEI号。"));
    return true;
}

bool CheckClerkPassword(AppContext &app, QWidget *parent, const QString &clerkId)
{
    TFInput_password dlg(app, clerkId, parent);
    // The password check itself happens inside TFInput_password; only its accept or reject result
    // is used here.
    return app.dialogs.exec(&dlg) == QDialog::Accepted;
}

QString MyInputBox(AppContext &app, QWidget *parent, const QString &caption, const QString &prompt, const QString &defaultText)
{
    TFMyInputbox dlg(caption, prompt, defaultText, parent);
    return app.dialogs.exec(&dlg) == QDialog::Accepted ? dlg.text() : QString();
}

void AddCondition(QString &sql, Params &params, const Dialect &dialect, bool enabled, const QString &field, int kind,
                  const QVariant &value, const QString &op)
{
    // A disabled condition adds neither text nor a parameter, so the parameter numbering below
    // stays dense.
    if (!enabled)
        return;
    if (!sql.isEmpty())
        sql += QStringLiteral(" and ");
    // Parameter names follow the current parameter count. With two already bound, this one becomes
    // ":c2", which stays unique as long as params only grows.
    const QString name = QStringLiteral("c%1").arg(params.size());
    switch (kind) {
    case 1:
        sql += field + QLatin1Char(' ') + op + QStringLiteral(" :") + name;
        params.append({name, sqlvalue::toString(value)});
        break;
    case 2: {
        sql += field + QLatin1Char(' ') + op + QStringLiteral(" :") + name;
        bool ok = false;
        // Text that does not parse as money binds a null value rather than zero.
        const Money m = Money::fromVariant(value, &ok);
        params.append({name, ok ? QVariant::fromValue(m) : QVariant()});
        break;
    }
    // Any kind other than 1 or 2 takes this date path.
    default: {
        // Dates compare by their "yyyy-MM-dd" text on both engines.
        sql += dialect.dateText(field) + QLatin1Char(' ') + op + QStringLiteral(" :") + name;
        const QDateTime dt = sqlvalue::toDateTime(value);
        // A value that is not a date is cut to its first 10 characters, so only the date part is
        // compared.
        params.append({name, dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd")) : sqlvalue::toString(value).left(10)});
        break;
    }
    }
}

bool RunSQL(DataSet &query, const QString &sql, bool execute, const Params &params)
{
    try {
        // The data set is closed before its SQL and parameters are replaced; the old parameters
        // are cleared so none carry over from the previous SQL.
        query.close();
        query.setSql(sql);
        query.clearParams();
        for (const Param &p : params)
            query.setParam(p.name, p.value);
        // Execute suits statements that return no rows; open suits SELECTs whose rows are then
        // read.
        if (execute)
            query.execSql();
        else
            query.open();
        return true;
    } catch (const DbError &) {
        // Only DbError is caught here; it is turned into false without any message.
        return false;
    }
}

bool OpenSQL(DataSet &query, const QString &sql, const Params &params) { return RunSQL(query, sql, false, params); }

bool SaveBatch(AppContext &app, QWidget *parent, DataSet &query)
{
    try {
        // A DbError or AbortError from applying the updates leads to the failure path below.
        query.applyUpdates();
        app.dialogs.inform(parent, QStringLiteral("保存成功。"));
        return true;
    } catch (const DbError &) {
    } catch (const AbortError &) {
    }
    // Pending changes are dropped before the error is shown, and the rows are then re-read from
    // the store. A failed refresh is swallowed, so the call still returns false rather than
    // throwing.
    query.cancelUpdates();
    app.dialogs.error(parent, QStringLiteral("保存失败。"));
    try {
        query.refresh();
    } catch (const DbError &) {
    }
    return false;
}
