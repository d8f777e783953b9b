#include "stat_client.h"

#include "app_context.h"
#include "bill_dialogs.h"
#include "dataset.h"
#include "dataset_model.h"
#include "date_range.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "excel_export.h"
#include "keys.h"
#include "list_window.h"
#include "report_preview.h"
#include "tfdata.h"
#include "widgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <climits>

namespace
{

QString customerSelect(int id, const QString &kind, const QString &view, const QString &date,
                       const std::optional<DateRange> &dates, SqlParams &p)
{
    QString sql =
        QStringLiteral("SELECT %1 AS ID, B.BuyerID AS BuyerID, B.BuyerName AS 顾客姓名, B.Phone AS 联系电话, "
                       "B.IDCard AS 身份证号, B.Address AS 地址, '%2' AS 单据类型, M.OrderID AS 单据号, "
                       "M.%3 AS 日期, M.IMEI AS IMEI号, M.Remark AS 备注, M.RecordID AS RecordID FROM Buyer "
                       "B JOIN %4 M ON "
                       "B.BuyerID = M.BuyerID")
            .arg(id)
            .arg(kind, date, view);
    if (dates)
        sql +=
            QStringLiteral(" WHERE ") + dateRangeSql(QStringLiteral("M.") + date, dates->from, dates->to, p);
    return sql;
}

} // namespace

Statement buildClientStatement(const ClientSearch &s, Engine engine)
{
    SqlParams p(engine);
    QString sql = QStringLiteral("SELECT * FROM (") +
                  customerSelect(1, QStringLiteral("销售单"), QStringLiteral("Sell"),
                                 QStringLiteral("SellDate"), s.dates, p) +
                  QStringLiteral(" UNION ALL ") +
                  customerSelect(2, QStringLiteral("销售退货单"), QStringLiteral("SellReturn"),
                                 QStringLiteral("ReturnDate"), s.dates, p) +
                  QStringLiteral(") C WHERE 1=1");
    if (s.name)
        sql += QStringLiteral(" and ") + containsSql(QStringLiteral("C.顾客姓名"), *s.name, p);
    if (s.idCard)
        sql += QStringLiteral(" and ") + containsSql(QStringLiteral("C.身份证号"), *s.idCard, p);
    if (s.imei)
        sql += QStringLiteral(" and ") + containsSql(QStringLiteral("C.IMEI号"), *s.imei, p);
    sql += QStringLiteral(" ORDER BY C.日期, C.单据号, C.RecordID");
    return {sql, p.params()};
}

TFStat_client::TFStat_client(AppContext &app, QWidget *parent) : QWidget(parent), app_(app)
{
    setObjectName(QStringLiteral("TFStat_client"));
    setWindowTitle(QStringLiteral("顾客资料查找"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *outer = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    auto entry = [this, g](int row, int col, const QString &name, const QString &caption, QLineEdit *&edit) {
        auto *c = new QCheckBox(caption, this);
        c->setObjectName(name + QStringLiteral("Check"));
        edit = new QLineEdit(this);
        edit->setObjectName(name + QStringLiteral("Edit"));
        g->addWidget(c, row, col);
        g->addWidget(edit, row, col + 1);
        return c;
    };
    NameCheck = entry(0, 0, QStringLiteral("Name"), QStringLiteral("顾客姓名："), NameEdit);
    IdCardCheck = entry(0, 2, QStringLiteral("IdCard"), QStringLiteral("身份证号："), IdCardEdit);
    Dates = new DateRangeEntry(QStringLiteral("日期："), app.clock.now().date(), this);
    g->addWidget(Dates, 1, 0, 1, 2);
    ImeiCheck = entry(1, 2, QStringLiteral("Imei"), QStringLiteral("IMEI号："), ImeiEdit);
    FindButton = makeButton(this, QStringLiteral("FindButton"), QStringLiteral("查找"));
    g->addWidget(FindButton, 1, 4);
    outer->addLayout(g);

    query = new DataSet(&app.data.ADOConnection1, this);
    query->setReadOnly(true);
    ListWindow::addLineNumbers(*query);
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(query);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setRowSelect(true);
    outer->addWidget(DBGridEh1, 1);

    auto *buttons = new QHBoxLayout;
    DetailButton = makeButton(this, QStringLiteral("DetailButton"), QStringLiteral("单据资料"));
    EditButton = makeButton(this, QStringLiteral("EditButton"), QStringLiteral("修改"));
    ExportButton = makeButton(this, QStringLiteral("ExportButton"), QStringLiteral("导出"));
    PrintButton = makeButton(this, QStringLiteral("PrintButton"), QStringLiteral("打印"));
    DetailButton->setEnabled(false);
    EditButton->setEnabled(false);
    buttons->addStretch();
    for (QPushButton *b : {DetailButton, EditButton, ExportButton, PrintButton})
        buttons->addWidget(b);
    outer->addLayout(buttons);

    connect(FindButton, &QPushButton::clicked, this, &TFStat_client::find);
    connect(DetailButton, &QPushButton::clicked, this, &TFStat_client::showLines);
    connect(EditButton, &QPushButton::clicked, this, &TFStat_client::editBuyer);
    connect(ExportButton, &QPushButton::clicked, this, &TFStat_client::exportList);
    connect(PrintButton, &QPushButton::clicked, this, &TFStat_client::print);
    connect(DBGridEh1, &DBGrid::cellDoubleClicked, this, [this](const QString &) {
        if (query->isActive())
            showLines();
    });
    FormKeys *keys = FormKeys::install(this);
    keys->bindCtrl(Qt::Key_F, [this] { find(); });
    keys->bindCtrl(Qt::Key_P, [this] { print(); });
    keys->bindCtrl(Qt::Key_D, [this] {
        if (EditButton->isEnabled())
            editBuyer();
    });
    keys->bindCtrl(Qt::Key_E, [this] { exportList(); });
}

ClientSearch TFStat_client::search() const
{
    ClientSearch s;
    if (NameCheck->isChecked())
        s.name = NameEdit->text();
    if (IdCardCheck->isChecked())
        s.idCard = IdCardEdit->text();
    if (ImeiCheck->isChecked())
        s.imei = ImeiEdit->text();
    if (Dates->ticked())
        s.dates = DateRange{Dates->from(), Dates->to()};
    return s;
}

void TFStat_client::find()
{
    query->close();
    DetailButton->setEnabled(false);
    EditButton->setEnabled(false);
    const Statement st = buildClientStatement(search(), app_.data.ADOConnection1.engine());
    query->setSql(st.sql);
    query->clearParams();
    for (const Param &p : st.params)
        query->setParam(p.name, p.value);
    try {
        query->open();
    } catch (const DbError &e) {
        query->close();
        app_.dialogs.error(this, e.message());
        return;
    }
    showAsDateTime(*query, {QStringLiteral("日期")});
    ListWindow::showColumns(*query, DBGridEh1,
                            {{QStringLiteral("LineID"), QStringLiteral("行号")},
                             {QStringLiteral("顾客姓名"), QStringLiteral("顾客姓名")},
                             {QStringLiteral("联系电话"), QStringLiteral("联系电话")},
                             {QStringLiteral("身份证号"), QStringLiteral("身份证号")},
                             {QStringLiteral("地址"), QStringLiteral("地址")},
                             {QStringLiteral("单据类型"), QStringLiteral("单据类型")},
                             {QStringLiteral("单据号"), QStringLiteral("单据号")},
                             {QStringLiteral("IMEI号"), QStringLiteral("IMEI号")},
                             {QStringLiteral("日期"), QStringLiteral("日期")},
                             {QStringLiteral("备注"), QStringLiteral("备注")}});
    const int widths[] = {30, 60, 150, 120, 150, 70, 80, 100, 70, 200};
    for (int i = 0; i < 10; ++i)
        DBGridEh1->setColumnWidth(i, widths[i]);
    if (query->isEmpty()) {
        app_.dialogs.say(this, QStringLiteral("没有符合条件的记录。"));
        return;
    }
    query->first();
    DetailButton->setEnabled(true);
    EditButton->setEnabled(true);
}

void TFStat_client::showLines()
{
    if (!query->isActive() || query->isEmpty()) {
        app_.dialogs.say(this, QStringLiteral("没有数据。"));
        return;
    }
    TFStat_client_Detail dlg(app_, int(query->integer(QStringLiteral("ID"))),
                             query->text(QStringLiteral("单据号")), this);
    app_.dialogs.exec(&dlg);
}

void TFStat_client::editBuyer()
{
    if (!query->isActive() || query->isEmpty())
        return;
    TFSell_client_data dlg(app_, query->value(QStringLiteral("BuyerID")), this);
    app_.dialogs.exec(&dlg);
    find();
}

void TFStat_client::print()
{
    PrintList(app_, this, QStringLiteral("gkzltj"), *query);
}

void TFStat_client::exportList()
{
    ExportToExcel(app_, this, *query, INT_MAX);
}

TFStat_client_Detail::TFStat_client_Detail(AppContext &app, int kind, const QString &orderId, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFStat_client_Detail"));
    setWindowTitle(QStringLiteral("顾客资料查找__单据资料"));
    setFixedSize(742, 423);
    // On the desktop's centre, not over the search window.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
    auto *v = new QVBoxLayout(this);
    lines = new DataSet(&app.data.ADOConnection1, this);
    lines->setReadOnly(true);
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(lines);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setRowSelect(true);
    v->addWidget(DBGridEh1, 1);
    CloseButton = makeButton(this, QStringLiteral("CloseButton"), QStringLiteral("关闭"));
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(CloseButton);
    v->addLayout(row);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    FormKeys::install(this);

    const bool sale = kind == 1;
    const QString table = sale ? QStringLiteral("SellDetail") : QStringLiteral("SellReturnDetail");
    const QString state = sale ? QStringLiteral("GatheringStates") : QStringLiteral("PaymentStates");
    const QString date = sale ? QStringLiteral("GatheringDate") : QStringLiteral("PaymentDate");
    const QString word = sale ? QStringLiteral("收款") : QStringLiteral("付款");
    lines->setSql(
        QStringLiteral(
            "SELECT D.OrderID AS 单据号, D.MerchandiseID AS 商品编号, D.MerchandiseName AS 商品名称, D.Unit "
            "AS 单位, "
            "D.Spec AS 规格, C.ColorName AS 颜色, CF.ConfigName AS 配置, D.IMEI AS IMEI, D.SN AS \"S/N号\", "
            "D.Amount AS 数量, D.Cost AS 单价, D.TotalCost AS 总金额, "
            "CASE WHEN D.%1 = 1 THEN '已付' ELSE '未付' END AS %3状态, "
            "CASE WHEN D.%1 = 1 THEN D.%2 ELSE NULL END AS %3日期, CL.ClerkName AS 业务员, B.BuyerName AS "
            "顾客姓名, "
            "CASE WHEN D.Largess = 1 THEN '有' ELSE '无' END AS 赠品, D.Remark AS 备注 FROM %4 D "
            "LEFT JOIN Color C ON D.MerchandiseColorID = C.ColorID LEFT JOIN Config CF ON "
            "D.MerchandiseConfigID = CF.ConfigID JOIN Clerk CL ON D.ClerkID = CL.ClerkID "
            "JOIN Buyer B ON D.BuyerID = B.BuyerID WHERE D.OrderID = :o ORDER BY D.RecordID")
            .arg(state, date, word, table));
    lines->setParam(QStringLiteral("o"), orderId);
    try {
        lines->open();
    } catch (const DbError &e) {
        app.dialogs.error(this, e.message());
        return;
    }
    showAsMoney(*lines, {QStringLiteral("单价"), QStringLiteral("总金额")});
    showAsDateTime(*lines, {QStringLiteral("收款日期"), QStringLiteral("付款日期")});
    const QHash<QString, int> widths{
        {QStringLiteral("单据号"), 100},  {QStringLiteral("商品编号"), 60}, {QStringLiteral("商品名称"), 120},
        {QStringLiteral("单位"), 30},     {QStringLiteral("规格"), 90},     {QStringLiteral("颜色"), 60},
        {QStringLiteral("配置"), 100},    {QStringLiteral("IMEI"), 120},    {QStringLiteral("S/N号"), 90},
        {QStringLiteral("数量"), 30},     {QStringLiteral("单价"), 70},     {QStringLiteral("付款状态"), 55},
        {QStringLiteral("付款日期"), 90}, {QStringLiteral("备注"), 150}};
    QHeaderView *header = DBGridEh1->view()->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignCenter);
    for (int c = 0; c < DBGridEh1->model()->columnCount(); ++c) {
        const QString title = DBGridEh1->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (widths.contains(title))
            DBGridEh1->setColumnWidth(c, widths.value(title));
    }
}
