/*
 * Lists numbers held in a warehouse's stock for the number bills. numberCandidatesSql builds the
 * candidate query that numberCandidateCount counts and the 选择号码 dialog opens, and
 * findNumberInStore checks one exact number. The dialog fixes the warehouse and excluded numbers
 * when it is constructed. It lists the caller's fragment at once and lists again on each 查找. OK,
 * Enter and double-click accept only with a current row, and the caller then reads chosen().
 */
#include "number_select.h"

#include "app_context.h"
#include "contains.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "guard.h"
#include "keys.h"
#include "numeric_edit.h"
#include "pickers_common.h"
#include "tfdata.h"
#include "widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString numberCandidatesSql(Engine engine, Params &params, const QString &storehouseName, const QString &fragment,
                            const QStringList &excluded)
{
    // ContainsMatch supplies both the condition on SD.IMEI and the value bound to :pattern, built
    // from the trimmed fragment.
    const ContainsMatch m(engine, QStringLiteral("SD.IMEI"), fragment.trimmed());
    // The remark comes from the number's latest stock-in line only: a number
    // bought twice is one candidate.
    QString sql = QStringLiteral(
        "SELECT SD.IMEI AS Number, SD.SN AS SN, SM.NumberType AS NumberType, "
        "(SELECT BD.Remark FROM NumberBuyDetail BD WHERE BD.Number = SD.IMEI ORDER BY BD.RecordID DESC LIMIT 1) AS Remark "
        "FROM StockDetail SD JOIN StockMaster SM ON SM.RecordID = SD.OrderID "
        "JOIN Storehouse S ON S.StorehouseID = SM.StorehouseID "
        "WHERE SM.NumberType IS NOT NULL AND SD.IMEI <> '' AND S.StorehouseName = :store "
        "AND ") + m.condition(QStringLiteral(":pattern"));
    // `params` is replaced rather than appended to, so anything the caller passed in is dropped.
    // The excluded numbers follow as x0, x1, and so on.
    params = {{QStringLiteral("store"), storehouseName}, {QStringLiteral("pattern"), m.pattern()}};
    QStringList marks;
    for (int i = 0; i < excluded.size(); ++i) {
        marks << QStringLiteral(":x%1").arg(i);
        params.append({QStringLiteral("x%1").arg(i), excluded.at(i)});
    }
    // Example: excluded {"A","B"} adds " AND SD.IMEI NOT IN (:x0,:x1)" with x0 = A and x1 = B. An
    // empty list adds nothing, since an empty IN list is not valid SQL.
    if (!marks.isEmpty())
        sql += QStringLiteral(" AND SD.IMEI NOT IN (%1)").arg(marks.join(u','));
    return sql + QStringLiteral(" ORDER BY SD.IMEI");
}

int numberCandidateCount(Database &db, const QString &storehouseName, const QString &fragment, const QStringList &excluded)
{
    Params params;
    const QString sql = numberCandidatesSql(db.engine(), params, storehouseName, fragment, excluded);
    // Counts by fetching every candidate row and taking the size.
    return db.query(sql, params).size();
}

bool findNumberInStore(Database &db, const QString &storehouseName, const QString &number, NumberCandidate *found)
{
    // An exact match on the trimmed number, with the same stock rules as the candidates. The four
    // columns are read by position into number, sn, numberType and remark.
    const RowSet rs = db.query(
        QStringLiteral("SELECT SD.IMEI, SD.SN, SM.NumberType, "
                       "(SELECT BD.Remark FROM NumberBuyDetail BD WHERE BD.Number = SD.IMEI ORDER BY BD.RecordID DESC LIMIT 1) "
                       "FROM StockDetail SD JOIN StockMaster SM ON SM.RecordID = SD.OrderID "
                       "JOIN Storehouse S ON S.StorehouseID = SM.StorehouseID "
                       "WHERE SM.NumberType IS NOT NULL AND SD.IMEI = :n AND SD.IMEI <> '' AND S.StorehouseName = :store"),
        {{QStringLiteral("n"), number.trimmed()}, {QStringLiteral("store"), storehouseName}});
    if (rs.isEmpty())
        return false;
    // `found` may be null when only presence matters; only the first row is read.
    if (found)
        *found = {sqlvalue::toString(rs.value(0, 0)), sqlvalue::toString(rs.value(0, 1)), sqlvalue::toString(rs.value(0, 2)),
                  sqlvalue::toString(rs.value(0, 3))};
    return true;
}

TFNumber_select_number::TFNumber_select_number(AppContext &app, int tag, const QString &storehouseName,
                                               const QString &fragment, const QStringList &excluded, QWidget *parent)
    : QDialog(parent), app_(app), tag_(tag), storehouse_(storehouseName), excluded_(excluded)
{
    setObjectName(QStringLiteral("TFNumber_select_number"));
    setWindowTitle(QStringLiteral("选择号码"));
    Number_Edit = new QLineEdit(this);
    Number_Edit->setObjectName(QStringLiteral("Number_Edit"));
    holdTextWidth(Number_Edit, 25);
    FindButton = makeButton(this, QStringLiteral("FindButton"), QStringLiteral("查找"));
    OkButton = makeButton(this, QStringLiteral("OkButton"), QStringLiteral("确定"));
    CancelButton = makeButton(this, QStringLiteral("CancelButton"), QStringLiteral("取消"));
    // chosen() reads the grid's selected rows from this data set by row index.
    query = new DataSet(&app_.data.ADOConnection1, this);
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    pickers::setupGrid(DBGridEh1, query);
    DBGridEh1->setMultiSelect(true);

    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("请输入要查询的号码："), this));
    search->addWidget(Number_Edit, 1);
    search->addWidget(FindButton);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("注：可按着Ctrl键对号码进行多选"), this));
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto *l = new QVBoxLayout(this);
    l->addLayout(search);
    l->addWidget(DBGridEh1, 1);
    l->addLayout(buttons);

    // Only the button goes through guard::slot; Ctrl+F and Enter in the edit call find directly.
    connect(FindButton, &QPushButton::clicked, this, guard::slot(app_.dialogs, this, [this] { find(); }));
    connect(OkButton, &QPushButton::clicked, this, [this] { choose(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, [this] { choose(); });
    // Enter in the grid accepts like OK, while Enter in the edit, bound below, searches.
    pickers::onEnter(DBGridEh1->view(), [this] { choose(); });
    auto *keys = FormKeys::install(this, FormKeys::Defaults);
    keys->bindCtrl(Qt::Key_F, [this] { find(); });
    keys->bindEnter(Number_Edit, [this] { find(); });

    // The caller's fragment is listed at once, so the dialog opens on its candidates with the grid
    // focused.
    list(fragment);
    resize(420, 400);
    DBGridEh1->view()->setFocus();
}

void TFNumber_select_number::list(const QString &fragment)
{
    // Closing and clearing first leaves no parameter of an earlier search. storehouse_ and
    // excluded_ stay as the constructor got them.
    Params params;
    query->close();
    query->clearParams();
    query->setSql(numberCandidatesSql(query->database()->engine(), params, storehouse_, fragment, excluded_));
    for (const Param &p : params)
        query->setParam(p.name, p.value);
    query->open();
    pickers::showColumns(DBGridEh1, {{QStringLiteral("Number"), QStringLiteral("号码")}, {QStringLiteral("SN"), QStringLiteral("卡号")}});
    pickers::syncView(DBGridEh1);
}

void TFNumber_select_number::find() { list(Number_Edit->text()); }

QList<NumberCandidate> TFNumber_select_number::chosen() const
{
    QList<NumberCandidate> out;
    // With no current record, e.g. an empty list, the result is empty whatever the grid reports as
    // selected.
    if (query->recNo() < 0)
        return out;
    auto at = [this](int row, const char *field) {
        return sqlvalue::toString(query->valueAt(row, query->fieldIndex(QString::fromLatin1(field))));
    };
    for (int row : DBGridEh1->selectedRows())
        if (row >= 0 && row < query->recordCount())
            out.append({at(row, "Number"), at(row, "SN"), at(row, "NumberType"), at(row, "Remark")});
    return out;
}

void TFNumber_select_number::choose()
{
    // With no current record, OK, Enter and double-click do nothing and the dialog stays open.
    if (query->recNo() >= 0)
        accept();
}
