#include "bill_frame.h"

#include "app_context.h"
#include "dataset.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "excel_export.h"
#include "guard.h"
#include "helpers.h"
#include "keys.h"
#include "numeric_edit.h"
#include "select_partner.h"
#include "tfdata.h"
#include "widgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

BillFrame::BillFrame(AppContext &app, const BillHeaderLayout &h, QWidget *parent) : QDialog(parent), app_(app)
{
    setObjectName(h.windowName);
    setWindowTitle(h.caption);

    Enumber = new QLineEdit(this);
    Enumber->setObjectName(QStringLiteral("Enumber"));
    holdTextWidth(Enumber, 25);
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    SelectButton = makeButton(this, QStringLiteral("SelectButton"), QStringLiteral("选择"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(true);
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);

    headerLayout_ = new QGridLayout;
    headerLayout_->addWidget(new QLabel(QStringLiteral("单据号："), this), 0, 0);
    headerLayout_->addWidget(Enumber, 0, 1);
    headerLayout_->addWidget(new QLabel(h.dateLabel, this), 0, 2);
    headerLayout_->addWidget(DateTimePicker1, 0, 3);
    if (h.hasPartner) {
        headerLayout_->addWidget(new QLabel(h.partnerLabel, this), 0, 4);
        auto *partner = new QHBoxLayout;
        partner->addWidget(Edit1);
        partner->addWidget(SelectButton);
        headerLayout_->addLayout(partner, 0, 5);
    } else {
        Edit1->hide();
        SelectButton->hide();
    }
    int column = 0;
    auto second = [&](const QString &label, QComboBox *box) {
        headerLayout_->addWidget(new QLabel(label, this), 1, column++);
        headerLayout_->addWidget(box, 1, column++);
    };
    if (h.clerkFirst)
        second(h.clerkLabel, ComboBox2);
    if (h.hasStorehouse)
        second(h.storehouseLabel, ComboBox1);
    else
        ComboBox1->hide();
    if (!h.clerkFirst)
        second(h.clerkLabel, ComboBox2);

    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    Edit4 = new QLineEdit(this);
    Edit4->setObjectName(QStringLiteral("Edit4"));
}

void BillFrame::createLines(const QString &detailTable)
{
    lines_ = new DataSet(&app_.data.ADOConnection1, this);
    lines_->setSql(QStringLiteral("Select * From %1 Where OrderID=:o").arg(detailTable));
    lines_->setUpdateTable(detailTable, {QStringLiteral("RecordID")});
    lines_->setBatchMode(true);
}

FormKeys *BillFrame::connectCommon(bool ctrlNAdds)
{
    // Every event runs guarded: a failure is told and the bill keeps its lines.
    DialogService &d = app_.dialogs;
    using guard::slot;
    connect(SaveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(CloseButton, &QPushButton::clicked, this, slot(d, this, [this] { reject(); }));
    connect(DeleteButton, &QPushButton::clicked, this,
            slot(
                d, this, [this] { deleteLine(); }, guard::Failure::Delete));
    connect(AddButton, &QPushButton::clicked, this, slot(d, this, [this] { addLine(); }));
    connect(PrintButton, &QPushButton::clicked, this, slot(d, this, [this] { print(); }));
    connect(ExportButton, &QPushButton::clicked, this, slot(d, this, [this] { exportLines(); }));
    connect(Edit1, &QLineEdit::textEdited, this, [this] { partnerId_.clear(); });
    connect(Edit1, &QLineEdit::editingFinished, this, slot(d, this, [this] { resolvePartner(); }));
    // Another handler has to give the password again before the next save.
    connect(ComboBox2, &QComboBox::currentTextChanged, this, [this] { passwordFlag_ = true; });
    connect(ComboBox2->lineEdit(), &QLineEdit::editingFinished, this,
            slot(d, this, [this] { resolveClerk(); }));
    connect(ComboBox2, &QComboBox::activated, this, slot(d, this, [this] { resolveClerk(); }));
    connect(DBGridEh1, &DBGrid::ellipsisClicked, this,
            [this](const QString &field) { guard::run(app_.dialogs, this, [&] { ellipsis(field); }); });
    connect(DBGridEh1, &DBGrid::editFailed, this,
            [this](const QString &text) { app_.dialogs.error(this, text); });
    connect(DBGridEh1, &DBGrid::postRefused, this, [this] { app_.dialogs.error(this, guard::kSaveFailed); });

    auto *keys = FormKeys::install(this, FormKeys::Defaults);
    keys->bindCtrl(Qt::Key_P, slot(d, this, [this] { print(); }));
    keys->bindCtrl(Qt::Key_S, [this] { save(); });
    if (ctrlNAdds)
        keys->bindCtrl(Qt::Key_N, slot(d, this, [this] { addLine(); }));
    keys->bindCtrl(Qt::Key_E, slot(d, this, [this] { exportLines(); }));
    keys->bindDelete(slot(
        d, this, [this] { deleteLine(); }, guard::Failure::Delete));
    return keys;
}

void BillFrame::deleteFromTextBoxes()
{
    deleteFromTextBoxes_ = true;
    for (QLineEdit *box : findChildren<QLineEdit *>())
        if (!DBGridEh1->isAncestorOf(box))
            box->installEventFilter(this);
}

bool BillFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (deleteFromTextBoxes_ && event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(watched) &&
        !DBGridEh1->isAncestorOf(static_cast<QWidget *>(watched))) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            guard::run(
                app_.dialogs, this, [this] { deleteLine(); }, guard::Failure::Delete);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void BillFrame::resolveClerk()
{
    ResolveClerkBox(app_.data, ComboBox2, app_.vars.CurClerkID);
}

void BillFrame::resolvePartner()
{
    ResolvePartnerBox(app_, this, Edit1, partnerId_);
}

void BillFrame::exportLines()
{
    if (lines_->isActive())
        ExportToExcel(app_, this, *lines_, DBGridEh1->model()->columnCount());
}

bool BillFrame::mayDeleteLine(bool nothingToDelete)
{
    if (nothingToDelete) {
        app_.dialogs.warn(this, QStringLiteral("没有记录可以删除。"));
        return false;
    }
    return app_.dialogs.confirm(this, QStringLiteral("是否确定删除？"), MsgIcon::Warning);
}

bool BillFrame::postEditedLine()
{
    try {
        lines_->post();
        return true;
    } catch (const AbortError &) {
        return false;
    }
}

bool BillFrame::save()
{
    bool saved = false;
    guard::run(
        app_.dialogs, this, [&] { saved = saveBill(); }, guard::Failure::Save);
    DBGridEh1->setUpdatesEnabled(true);
    return saved;
}

bool BillFrame::confirmClose()
{
    if ((!lines_->isEditing() || lineUntouched()) && !changesPending())
        return true;
    // A save that is refused keeps the window open with its bill.
    if (app_.dialogs.confirm(this, QStringLiteral("记录已经被修改，是否确定保存？"), MsgIcon::Warning) &&
        !save())
        return false;
    if (lines_->isEditing())
        lines_->cancel();
    return true;
}

void BillFrame::reject()
{
    if (closing_ || confirmClose()) {
        closing_ = true;
        QDialog::reject();
    }
}

void BillFrame::closeEvent(QCloseEvent *event)
{
    if (!closing_ && !confirmClose()) {
        event->ignore();
        return;
    }
    closing_ = true;
    QDialog::closeEvent(event);
}

void BillFrame::showLineColumns(const QList<LineColumn> &columns, QStringList order)
{
    for (const Field &f : lines_->fields())
        lines_->field(f.name).visible = false;
    for (const QString &name : order)
        lines_->field(name).visible = true;
    QStringList sums;
    for (const LineColumn &c : columns) {
        if (!lines_->hasField(c.field))
            continue;
        Field &f = lines_->field(c.field);
        f.displayLabel = c.caption;
        f.visible = c.visible;
        if (c.readOnly)
            f.readOnly = true;
        if (c.summed) {
            f.displayFormat = QStringLiteral("#,###.00");
            sums << c.field;
        }
        if (c.visible)
            order << c.field;
    }
    if (!DBGridEh1->model())
        DBGridEh1->setDataSet(lines_);
    DBGridEh1->model()->setColumnOrder(order);
    DBGridEh1->setSumFields(sums);
    for (const LineColumn &c : columns)
        if (c.ellipsis)
            DBGridEh1->setEllipsis(c.field);
}
