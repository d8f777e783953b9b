/*
 * BillFrame carries what every bill window shares. The constructor builds the header boxes into a
 * grid laid out by BillHeaderLayout; the subclass then makes the buttons, opens the bill, connects
 * the commands and lays the window out. connectCommon connects the buttons that makeButtons made,
 * so it has to come after it. openBill creates the batch-mode lines over the detail table, so it
 * must run before anything that touches lines_. A save runs saveBill under a guard, which can walk
 * the kind's save steps. Both close paths share confirmClose, and openReadOnly reloads a saved
 * master and locks the window.
 */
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
#include "order_number.h"
#include "report_preview.h"
#include "select_partner.h"
#include "tfdata.h"
#include "widgets.h"

#include <QApplication>
#include <QLayoutItem>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// hooks_ points here until a window calls useHooks, so hooks_-> is never null; these are
// default-constructed hooks.
const BillKindHooks kNoHooks;

} // namespace

// The buttons are not made here, so SaveButton and the others stay null until makeButtons runs.
BillFrame::BillFrame(AppContext &app, const BillHeaderLayout &h, QWidget *parent)
    : QDialog(parent), app_(app), dateColumn_(h.dateColumn), hooks_(&kNoHooks)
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
    // Typed text is not added to the list (NoInsert); resolveClerk turns it into a clerk instead.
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
    // Each call to second places a label and its box left to right on row 1. With clerkFirst the
    // handler takes columns 0–1 and the warehouse 2–3; without it they swap. Without a warehouse
    // the handler sits at 0–1 either way.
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

BillFrame::~BillFrame()
{
    // No handler of the window runs while its boxes are taken down: the box
    // holding the focus would look its text up in a half-destroyed window.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
    // The window's hooks die with it; the lines outlive it a moment as a child.
    if (!lines_)
        return;
    lines_->onCalcFields = nullptr;
    lines_->onNewRecord = nullptr;
    lines_->onFieldChanged = nullptr;
    lines_->beforePost = nullptr;
}

void BillFrame::makeButtons()
{
    SaveButton = makeButton(this, QStringLiteral("SaveButton"), QStringLiteral("保存"));
    CloseButton = makeButton(this, QStringLiteral("CloseButton"), QStringLiteral("关闭"));
    DeleteButton = makeButton(this, QStringLiteral("DeleteButton"), QStringLiteral("删除"));
    AddButton = makeButton(this, QStringLiteral("AddButton"), QStringLiteral("增加"));
    PrintButton = makeButton(this, QStringLiteral("PrintButton"), QStringLiteral("打印"));
    ExportButton = makeButton(this, QStringLiteral("ExportButton"), QStringLiteral("导出"));
}

void BillFrame::chainTabs(const QList<QWidget *> &order)
{
    // Each widget is chained to the one before it, so a list of fewer than two widgets changes
    // nothing.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

void BillFrame::openBill(const QString &masterTable, const QString &detailTable)
{
    // Stored for startNextBill and openReadOnly, which query the same master table.
    masterTable_ = masterTable;
    DateTimePicker1->setDate(app_.clock.now().date());
    Enumber->setText(NextOrderID(app_.data.ADOConnection1, masterTable_));
    // The data set is a child of the window, so it lives and dies with it; it stays null until
    // this call, which is what the destructor checks.
    lines_ = new DataSet(&app_.data.ADOConnection1, this);
    lines_->setSql(QStringLiteral("Select * From %1 Where OrderID=:o").arg(detailTable));
    // RecordID is the key by which edited lines are written back to the detail table.
    lines_->setUpdateTable(detailTable, {QStringLiteral("RecordID")});
    lines_->setBatchMode(true);
}

void BillFrame::openLines()
{
    // The lines are always those of the number currently in Enumber, so setting that text and then
    // calling here loads another bill's lines.
    lines_->setParam(QStringLiteral("o"), Enumber->text());
    lines_->open();
    // showLines configures the columns before linesChanged, so the footer sums run over the
    // columns the window set up.
    showLines();
    linesChanged();
}

void BillFrame::startNextBill()
{
    // The new number is set before openLines, so the query runs for the fresh number and gives the
    // empty lines expected after a save.
    Enumber->setText(NextOrderID(app_.data.ADOConnection1, masterTable_));
    openLines();
    Edit4->clear();
    focusLines();
}

void BillFrame::linesChanged()
{
    DBGridEh1->refreshFooter();
}

void BillFrame::connectCommon(bool ctrlNAdds)
{
    // Every event runs guarded: a failure is told and the bill keeps its lines.
    DialogService &d = app_.dialogs;
    using guard::slot;
    // save is not wrapped in slot because save() runs its own guard; the same holds for Ctrl+S
    // further down.
    connect(SaveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(CloseButton, &QPushButton::clicked, this, slot(d, this, [this] { reject(); }));
    connect(DeleteButton, &QPushButton::clicked, this,
            slot(
                d, this, [this] { deleteLine(); }, guard::Failure::Delete));
    connect(AddButton, &QPushButton::clicked, this, slot(d, this, [this] {
                if (!readOnly_)
                    addLine();
            }));
    connect(PrintButton, &QPushButton::clicked, this, slot(d, this, [this] { print(); }));
    connect(ExportButton, &QPushButton::clicked, this, slot(d, this, [this] { exportLines(); }));
    connect(SelectButton, &QPushButton::clicked, this, slot(d, this, [this] {
                // Cancelled: no partner.
                QString id, name;
                const bool picked = PickPartner(app_, this, id, name);
                Edit1->setText(picked ? name : QString());
                partnerId_ = picked ? id : QString();
            }));
    // Typing in the partner box drops the chosen ID, so a stale ID never pairs with new text until
    // resolvePartner runs.
    connect(Edit1, &QLineEdit::textEdited, this, [this] { partnerId_.clear(); });
    connect(Edit1, &QLineEdit::editingFinished, this, slot(d, this, [this] { resolvePartner(); }));
    // Another handler has to give the password again before the next save.
    connect(ComboBox2, &QComboBox::currentTextChanged, this, [this] { passwordFlag_ = true; });
    // Both finishing the typed text and choosing from the list resolve the handler.
    connect(ComboBox2->lineEdit(), &QLineEdit::editingFinished, this,
            slot(d, this, [this] { resolveClerk(); }));
    connect(ComboBox2, &QComboBox::activated, this, slot(d, this, [this] { resolveClerk(); }));
    // The read-only check comes before the guard, so a locked bill never opens a picker.
    connect(DBGridEh1, &DBGrid::ellipsisClicked, this, [this](const QString &field) {
        if (!readOnly_)
            guard::run(app_.dialogs, this, [&] { ellipsis(field); });
    });
    connect(DBGridEh1, &DBGrid::editFailed, this,
            [this](const QString &text) { app_.dialogs.error(this, text); });
    connect(DBGridEh1, &DBGrid::postRefused, this, [this] { app_.dialogs.error(this, guard::kSaveFailed); });

    // Ctrl+N is bound to 增加 only when ctrlNAdds is set.
    auto *keys = FormKeys::install(this, FormKeys::Defaults);
    keys->bindCtrl(Qt::Key_P, slot(d, this, [this] { print(); }));
    keys->bindCtrl(Qt::Key_S, [this] { save(); });
    if (ctrlNAdds)
        keys->bindCtrl(Qt::Key_N, slot(d, this, [this] {
                           if (!readOnly_)
                               addLine();
                       }));
    keys->bindCtrl(Qt::Key_E, slot(d, this, [this] { exportLines(); }));
    keys->bindDelete(slot(
        d, this, [this] { deleteLine(); }, guard::Failure::Delete));
    keys->bindEnter(ComboBox2->lineEdit(), slot(d, this, [this] {
                        resolveClerk();
                        focusLines();
                    }));
}

// The list is taken by value because an empty one is filled here. The search is recursive, so the
// handler combo's line edit is included as well. Only boxes that already exist are found, which is
// why this runs after the boxes are made.
void BillFrame::deleteFromTextBoxes(QList<QWidget *> boxes)
{
    if (boxes.isEmpty())
        for (QLineEdit *box : findChildren<QLineEdit *>())
            if (!DBGridEh1->isAncestorOf(box))
                boxes << box;
    for (QWidget *box : boxes) {
        box->installEventFilter(this);
        deleteBoxes_ << box;
    }
}

bool BillFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Only watched boxes are checked. A plain Delete presses 删除 and is swallowed, so the box does
    // not delete text; with any modifier, or any other key, the event passes through.
    if (event->type() == QEvent::KeyPress && deleteBoxes_.contains(watched)) {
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
    // Nothing is exported before the lines are open; the grid's model decides how many columns go
    // out.
    if (lines_->isActive())
        ExportToExcel(app_, this, *lines_, DBGridEh1->model()->columnCount());
}

// The steps run in order: read-only does nothing, no line gives a warning, a No answer stops, and
// only then is the line removed and the footer updated.
void BillFrame::deleteLine()
{
    if (readOnly_)
        return;
    if (nothingToDelete()) {
        app_.dialogs.warn(this, QStringLiteral("没有记录可以删除。"));
        return;
    }
    if (!app_.dialogs.confirm(this, QStringLiteral("是否确定删除？"), MsgIcon::Warning))
        return;
    removeLine();
    linesChanged();
}

bool BillFrame::nothingToDelete() const
{
    return lines_->isEmpty();
}

void BillFrame::removeLine()
{
    lines_->remove();
}

bool BillFrame::postEditedLine()
{
    // Only AbortError, which runLineChecks throws, becomes false; other failures propagate to the
    // caller's guard.
    try {
        lines_->post();
        return true;
    } catch (const AbortError &) {
        return false;
    }
}

bool BillFrame::storeEditedLine(bool dropUnfinished)
{
    // With no line in edit there is nothing to store, so the call succeeds.
    if (!lines_->isEditing())
        return true;
    // Only the EditedLine save step passes true; storeAndAppend and storeLine keep an unfinished
    // line.
    if (dropUnfinished && lineUnfinished()) {
        lines_->cancel();
        linesChanged();
        return true;
    }
    return postEditedLine();
}

// Only a line being inserted can be blank. A visible column missing from the data set counts as
// empty, and so does whitespace. For example, a new line with only a hidden field filled is still
// blank.
bool BillFrame::blankNewLine() const
{
    if (lines_->state() != DataSet::State::Insert)
        return false;
    for (const LineColumn &c : lineColumns_)
        if (c.visible && lines_->hasField(c.field) && !lines_->text(c.field).trimmed().isEmpty())
            return false;
    return true;
}

bool BillFrame::confirmSave()
{
    return app_.dialogs.confirm(this, QStringLiteral("是否确定保存？"), MsgIcon::Information);
}

QWidget *BillFrame::cellAnchor() const
{
    // The focused cell editor is the anchor while it lies inside the grid; otherwise the grid's
    // viewport is used.
    QWidget *anchor = QApplication::focusWidget();
    return anchor && DBGridEh1->isAncestorOf(anchor) ? anchor : DBGridEh1->view()->viewport();
}

void BillFrame::printLines(const QString &reportName, const ReportData &data)
{
    // The pause ends when the scope ends, including when PrintReport throws.
    const GridPause pause(DBGridEh1);
    PrintReport(app_, this, reportName, data);
}

BillFrame::GridPause::GridPause(QWidget *grid) : grid_(grid)
{
    grid_->setUpdatesEnabled(false);
}

BillFrame::GridPause::~GridPause()
{
    grid_->setUpdatesEnabled(true);
}

bool BillFrame::save()
{
    if (readOnly_)
        return false;
    // saved stays false when saveBill fails and the guard catches it.
    bool saved = false;
    guard::run(
        app_.dialogs, this, [&] { saved = saveBill(); }, guard::Failure::Save);
    // Painting is switched back on whatever saveBill left behind, including after a caught
    // failure.
    DBGridEh1->setUpdatesEnabled(true);
    return saved;
}

bool BillFrame::confirmClose()
{
    // With nothing that could be lost, the window closes without asking.
    if ((!lines_->isEditing() || lineUntouched()) && !changesPending())
        return true;
    // A save that is refused keeps the window open with its bill.
    if (app_.dialogs.confirm(this, QStringLiteral("记录已经被修改，是否确定保存？"), MsgIcon::Warning) &&
        !save())
        return false;
    // A No answer, or a successful save, still drops any line left in edit before closing.
    if (lines_->isEditing())
        lines_->cancel();
    return true;
}

void BillFrame::reject()
{
    // Once either close path has been confirmed, closing_ lets the other one pass without asking
    // again.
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
    // Kept for blankNewLine, which looks only at these columns' visible fields.
    lineColumns_ = columns;
    hideFields();
    // The names given in order come first and are shown even when absent from columns. Visible
    // columns follow in list order: order {A} with columns B (shown) and C (hidden) gives A, B.
    for (const QString &name : order)
        lines_->field(name).visible = true;
    QStringList sums, ellipses;
    for (const LineColumn &c : columns) {
        // Ellipsis buttons are collected even for fields the lines lack; sums and read-only cells
        // are set only on fields that exist.
        if (c.ellipsis)
            ellipses << c.field;
        Field *f = showField(c.field, c.caption, c.visible);
        if (!f)
            continue;
        if (c.readOnly)
            f->readOnly = true;
        if (c.summed) {
            f->displayFormat = QStringLiteral("#,###.00");
            sums << c.field;
        }
        if (c.visible)
            order << c.field;
    }
    placeColumns(order, sums, ellipses);
}

void BillFrame::hideFields()
{
    for (const Field &f : lines_->fields())
        lines_->field(f.name).visible = false;
}

Field *BillFrame::showField(const QString &name, const QString &caption, bool visible)
{
    // A missing field gives null, so callers skip columns this detail table does not have.
    if (!lines_->hasField(name))
        return nullptr;
    Field &f = lines_->field(name);
    f.displayLabel = caption;
    f.visible = visible;
    return &f;
}

void BillFrame::placeColumns(const QStringList &order, const QStringList &sums, const QStringList &ellipses)
{
    // The grid is bound to the lines only on the first call; later calls just reorder the columns.
    if (!DBGridEh1->model())
        DBGridEh1->setDataSet(lines_);
    DBGridEh1->model()->setColumnOrder(order);
    DBGridEh1->setSumFields(sums);
    for (const QString &field : ellipses)
        DBGridEh1->setEllipsis(field);
}

void BillFrame::layOut(const QList<QLayout *> &above, const QList<QLayout *> &below)
{
    // Parenting the layout to this installs it as the window's layout; the grid's stretch of 1
    // gives it any extra height.
    auto *l = new QVBoxLayout(this);
    for (QLayout *part : above)
        l->addLayout(part);
    l->addLayout(headerLayout_);
    l->addWidget(DBGridEh1, 1);
    for (QLayout *part : below)
        l->addLayout(part);
}

bool BillFrame::storeAndAppend()
{
    if (!storeEditedLine(false))
        return false;
    // A new line is appended only after the edited one was stored, so a refused line stays in edit
    // for correction.
    lines_->append();
    return true;
}

bool BillFrame::limitAccepted(bool withinLimit)
{
    // Within the limit, no question is asked.
    return withinLimit ||
           app_.dialogs.confirm(this, QStringLiteral("金额已经超过往来限额，是否继续？"), MsgIcon::Warning);
}

bool BillFrame::numberGiven()
{
    // Only kinds whose hooks ask for a number are checked; a number of spaces counts as none.
    if (!hooks_->addNeedsNumber || !Enumber->text().trimmed().isEmpty())
        return true;
    app_.dialogs.inform(this, QStringLiteral("请输入单据号。"));
    Enumber->setFocus();
    return false;
}

void BillFrame::addPickedLines()
{
    if (!numberGiven())
        return;
    // The line is appended before the picker runs, so the picker fills it.
    if (!storeAndAppend())
        return;
    // Nothing picked: the line 增加 started goes again.
    if (!hooks_->pickLines(app_, *this) && lines_->state() == DataSet::State::Insert)
        lines_->cancel();
}

void BillFrame::pickAgain()
{
    // On empty lines with no edit, this takes the full 增加 path, including the number check and the
    // append; otherwise the picker works on the current line.
    if (lines_->isEmpty() && !lines_->isEditing()) {
        addPickedLines();
        return;
    }
    hooks_->pickLines(app_, *this);
}

bool BillFrame::picksAt(const QString &field) const
{
    // Picking needs the kind's picker, an editable bill and grid, and a pick column matched
    // case-insensitively.
    return hooks_->pickLines && !readOnly_ && !DBGridEh1->isReadOnly() &&
           hooks_->pickFields.contains(field, Qt::CaseInsensitive);
}

void BillFrame::runLineChecks(DataSet &ds)
{
    // Kinds without line checks accept every line; postEditedLine turns the throw into false.
    if (hooks_->lineChecks && !hooks_->lineChecks(app_, this, ds))
        throw AbortError();
}

bool BillFrame::checkHandlers()
{
    // A handler typed and saved by Ctrl+S without leaving the box counts too.
    resolveClerk();
    if (ComboBox2->currentText().trimmed().isEmpty()) {
        app_.dialogs.say(this, QStringLiteral("请选择经手人。"));
        return false;
    }
    return true;
}

bool BillFrame::runSaveSteps()
{
    // Steps run in the order the hooks list them and stop at the first refusal; any step not named
    // below goes to headerCheck, which the frame answers true.
    for (const SaveStep step : hooks_->saveSteps) {
        switch (step) {
        case SaveStep::Question:
            if (!askSave())
                return false;
            break;
        case SaveStep::Handler:
            if (!checkHandlers())
                return false;
            break;
        case SaveStep::Password:
            // passwordFlag_ starts true and is set again by every change of handler text, so the
            // password is asked at least on the first save.
            if (passwordFlag_ && !CheckClerkPassword(app_, this, app_.vars.CurClerkID))
                return false;
            break;
        case SaveStep::EditedLine:
            if (!storeEditedLine(true))
                return false;
            break;
        default:
            if (!headerCheck(step))
                return false;
            break;
        }
    }
    return true;
}

namespace {

// Recurses into nested layouts, so the partner box and its button inside the header row are
// disabled too, hidden or not.
void disableWidgets(QLayout *layout)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QWidget *w = item->widget())
            w->setEnabled(false);
        else if (QLayout *inner = item->layout())
            disableWidgets(inner);
    }
}

} // namespace

bool BillFrame::openReadOnly(const QString &number)
{
    const RowSet m = app_.data.ADOConnection1.query(QStringLiteral("select * from %1 where OrderID=:o").arg(masterTable_),
                                                    {{QStringLiteral("o"), number}});
    // No master row means no such bill, and the window is left as it was.
    if (m.isEmpty())
        return false;
    QVariantMap master;
    // Column names are lower-cased, so a column OrderID is found as orderid whatever case the
    // database returns; only the first row is read.
    for (int c = 0; c < m.columns.size(); ++c)
        master.insert(m.columns.at(c).toLower(), m.value(0, c));
    if (lines_->isEditing())
        lines_->cancel();
    Enumber->setText(sqlvalue::toString(master.value(QStringLiteral("orderid"))));
    DateTimePicker1->setDate(sqlvalue::toDateTime(master.value(dateColumn_.toLower())).date());
    const QString clerk = sqlvalue::toString(master.value(QStringLiteral("clerkid")));
    // An empty clerk ID leaves the handler box empty without a name lookup.
    ComboBox2->setCurrentText(clerk.isEmpty() ? QString() : GetClerkName(app_.data, clerk));
    Edit4->setText(sqlvalue::toString(master.value(QStringLiteral("resume"))));
    showSavedHeader(master);
    openLines();

    readOnly_ = true;
    disableWidgets(headerLayout_);
    // The summary is not in the header layout, so it is locked separately; it is made read-only
    // rather than disabled.
    Edit4->setReadOnly(true);
    DBGridEh1->setReadOnly(true);
    // Buttons are skipped while still null, that is, when makeButtons never ran.
    for (QPushButton *b : {SaveButton, AddButton, DeleteButton})
        if (b)
            b->hide();
    return true;
}
