/*
 * Shows every row of the Client table with a receivable or payable label and its amount. The user
 * can narrow the list by number, by name or by both, and the dialog hands back the current row's
 * ID and name once accepted. The constructor, find and showNamed each put their SQL together from
 * kSelect and reopen the one shared query, so clientId and clientName read whatever row is current
 * after the latest open. PickPartner runs the dialog as it is. ResolvePartnerBox first looks for
 * an exact ID match and then an exact name match straight on the connection, and opens the dialog
 * filtered by showNamed only when several partners share the typed name.
 */
#include "select_partner.h"

#include "app_context.h"
#include "contains.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "keys.h"
#include "pickers_common.h"
#include "tfdata.h"

#include "widgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// There is no WHERE or ORDER BY here, so every caller appends its own. The CASE gives one label
// when CostType is 1 and the other label for any other value, NULL included.
const QString kSelect = QStringLiteral(
    "SELECT ClientID, ClientName, CASE WHEN CostType=1 THEN '应收' ELSE '应付' END AS CostTypeName, FactCost "
    "FROM Client");

// Enter on the grid picks the current row.
} // namespace

TFSelect_corporation::TFSelect_corporation(AppContext &app, QWidget *parent) : QDialog(parent), app_(app)
{
    setObjectName(QStringLiteral("TFSelect_corporation"));
    setWindowTitle(QStringLiteral("选择往来单位"));
    resize(436, 445);

    query = new DataSet(&app.data.ADOConnection1, this);
    query->setUpdateTable(QStringLiteral("Client"), {QStringLiteral("ClientID")});
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    pickers::setupGrid(DBGridEh1, query);

    CheckBox1 = new QCheckBox(QStringLiteral("单位编号："), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    CheckBox2 = new QCheckBox(QStringLiteral("单位名称："), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    FindButton = makeButton(this, QStringLiteral("FindButton"), QStringLiteral("查找"));
    OkButton = makeButton(this, QStringLiteral("OkButton"), QStringLiteral("确定"));
    CancelButton = makeButton(this, QStringLiteral("CancelButton"), QStringLiteral("取消"));

    auto *search = new QGridLayout;
    search->addWidget(CheckBox1, 0, 0);
    search->addWidget(Edit1, 0, 1);
    search->addWidget(CheckBox2, 1, 0);
    search->addWidget(Edit2, 1, 1);
    search->addWidget(FindButton, 0, 2, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto *l = new QVBoxLayout(this);
    l->addWidget(DBGridEh1, 1);
    l->addLayout(search);
    l->addLayout(buttons);

    connect(FindButton, &QPushButton::clicked, this, &TFSelect_corporation::find);
    connect(OkButton, &QPushButton::clicked, this, &TFSelect_corporation::choose);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, &TFSelect_corporation::choose);
    // Enter on the grid chooses, just as a double-click does, while Enter in either edit box runs
    // a search instead.
    pickers::onEnter(DBGridEh1->view(), [this] { choose(); });

    auto *keys = FormKeys::install(this, FormKeys::Defaults);
    keys->bindCtrl(Qt::Key_F, [this] { find(); });
    keys->bindEnter(Edit1, [this] { find(); });
    keys->bindEnter(Edit2, [this] { find(); });

    // The opening list holds every partner, with the same ORDER BY that find uses, so the order
    // stays the same when filters come and go.
    query->setSql(kSelect + QStringLiteral(" ORDER BY ClientID"));
    query->open();
    pickers::showColumns(DBGridEh1, {{QStringLiteral("ClientID"), QStringLiteral("单位编号")},
                                     {QStringLiteral("ClientName"), QStringLiteral("单位名称")},
                                     {QStringLiteral("CostTypeName"), QStringLiteral("金额类别")},
                                     {QStringLiteral("FactCost"), QStringLiteral("金额")}});
    pickers::syncView(DBGridEh1);
    // Focus starts on the grid so that Enter picks a row at once.
    DBGridEh1->view()->setFocus();
}

void TFSelect_corporation::find()
{
    QStringList conditions;
    // Parameters are cleared on each search, so an earlier name parameter is not left bound when
    // only the number box is ticked.
    query->clearParams();
    const Engine engine = query->database()->engine();
    if (CheckBox1->isChecked()) {
        // The condition text and the bound pattern both come from the same ContainsMatch, so the
        // :id placeholder and the id parameter have to name the same thing.
        const ContainsMatch m(engine, QStringLiteral("ClientID"), Edit1->text());
        conditions << m.condition(QStringLiteral(":id"));
        query->setParam(QStringLiteral("id"), m.pattern());
    }
    if (CheckBox2->isChecked()) {
        const ContainsMatch m(engine, QStringLiteral("ClientName"), Edit2->text());
        conditions << m.condition(QStringLiteral(":name"));
        query->setParam(QStringLiteral("name"), m.pattern());
    }
    QString sql = kSelect;
    // With both boxes ticked the query becomes kSelect WHERE <id condition> AND <name condition>
    // ORDER BY ClientID. With neither ticked it lists everyone.
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    query->setSql(sql + QStringLiteral(" ORDER BY ClientID"));
    query->open();
    pickers::syncView(DBGridEh1);
    // An empty result only brings up a message. The dialog stays open on the empty grid, where
    // choose does nothing.
    if (query->isEmpty())
        app_.dialogs.inform(this, QStringLiteral("没有符合条件的记录。"));
}

void TFSelect_corporation::showNamed(const QString &name)
{
    query->clearParams();
    // This is an exact equality match, unlike find's contains match, so only true namesakes are
    // listed.
    query->setSql(kSelect + QStringLiteral(" WHERE ClientName=:name ORDER BY ClientID"));
    query->setParam(QStringLiteral("name"), name);
    query->open();
    pickers::syncView(DBGridEh1);
}

QString TFSelect_corporation::clientId() const
{
    // A recNo below zero means there is no current row, and the empty string that results is what
    // PickPartner and ResolvePartnerBox treat as nothing chosen.
    return query->recNo() < 0 ? QString() : pickers::keyText(query->value(QStringLiteral("ClientID")));
}

QString TFSelect_corporation::clientName() const
{
    return query->recNo() < 0 ? QString() : query->text(QStringLiteral("ClientName"));
}

// The OK button, a double-click and Enter on the grid all come here.
void TFSelect_corporation::choose()
{
    // An empty list has nothing to choose; the dialog stays for another search.
    if (query->recNo() >= 0)
        accept();
}

bool PickPartner(AppContext &app, QWidget *parent, QString &clientId, QString &clientName)
{
    TFSelect_corporation dlg(app, parent);
    // An accepted dialog with no current row still counts as a cancel, so both output strings are
    // written only when a real partner was picked.
    if (app.dialogs.exec(&dlg) != QDialog::Accepted || dlg.clientId().isEmpty())
        return false;
    clientId = dlg.clientId();
    clientName = dlg.clientName();
    return true;
}

void ResolvePartnerBox(AppContext &app, QWidget *parent, QLineEdit *box, QString &partnerId)
{
    // The box is written back only when trimming changed its text.
    const QString text = box->text().trimmed();
    if (text != box->text())
        box->setText(text);
    // A partner that is already set is kept as it is. Empty text leaves partnerId empty and runs
    // no lookup.
    if (!partnerId.isEmpty() || text.isEmpty())
        return;
    Database &db = app.data.ADOConnection1;
    // Matching by ID comes first, so a typed partner number is replaced in the box by that
    // partner's name.
    const RowSet byId = db.query(QStringLiteral("select ClientID, ClientName from Client where ClientID=:t"), {{QStringLiteral("t"), text}});
    if (!byId.isEmpty()) {
        partnerId = byId.value(0, 0).toString();
        box->setText(byId.value(0, 1).toString());
        return;
    }
    // Name lookup happens only when no ID matched the text.
    const RowSet byName = db.query(QStringLiteral("select ClientID from Client where ClientName=:t"), {{QStringLiteral("t"), text}});
    // With exactly one match the box already shows the name, so only the ID is set. With no match
    // partnerId stays empty and the text is left as typed.
    if (byName.size() == 1) {
        partnerId = byName.value(0, 0).toString();
    } else if (byName.size() > 1) {
        TFSelect_corporation dlg(app, parent);
        dlg.showNamed(text);
        // If the picker is cancelled or ends on an empty list, partnerId stays empty.
        if (app.dialogs.exec(&dlg) == QDialog::Accepted && !dlg.clientId().isEmpty()) {
            partnerId = dlg.clientId();
            box->setText(dlg.clientName());
        }
    }
}
