/*
 * Builds one money-bill window from a MoneyBillKind and runs its lines through the BillFrame base.
 * The constructor lays out the header boxes in the kind's order, connects grid signals according
 * to the line shape, and opens the master and detail tables. Line edits pass through the data set
 * hooks: checkLine runs before each post and fieldChanged runs on each change. Together they keep
 * computed differences and account names in step. Saving runs the frame's step checks one SaveStep
 * at a time through headerCheck, then resolves the header, asks about the credit limit and posts
 * through the money_bill_save functions, showing the BillRefusal text at whichever stage refuses.
 */
#include "money_bill_window.h"

#include <algorithm>

#include "app_context.h"
#include "dataset.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "guard.h"
#include "helpers.h"
#include "money_bill_save.h"
#include "numeric_edit.h"
#include "select_dropdown.h"
#include "select_money_item.h"
#include "tfdata.h"
#include "widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace
{

// The ID field an account-name cell is kept with.
QString idFieldOf(const QString &nameField)
{
    // Every occurrence of "Name" is replaced, so "AccountName" gives "AccountID" and
    // "OutAccountName" gives "OutAccountID"; a field without "Name" comes back unchanged.
    QString id = nameField;
    return id.replace(QStringLiteral("Name"), QStringLiteral("ID"));
}

bool blank(const QString &s)
{
    // Whitespace-only text counts as blank, so a cell holding only spaces fails the line checks
    // just as an empty one does.
    return s.trimmed().isEmpty();
}

} // namespace

namespace
{

// Maps the kind onto the frame's header settings; the storehouse and clerk captions are fixed here
// and clerkFirst is always set, though arrangeHeader later replaces the frame's placement of these
// boxes.
BillHeaderLayout headerOf(const MoneyBillKind &kind)
{
    return {.windowName = kind.windowName,
            .caption = kind.caption,
            .dateLabel = kind.dateLabel,
            .hasPartner = kind.hasPartner(),
            .partnerLabel = kind.partnerLabel,
            .hasStorehouse = kind.hasStorehouse,
            .storehouseLabel = QStringLiteral("仓库："),
            .clerkLabel = QStringLiteral("经手人："),
            .clerkFirst = true,
            .dateColumn = kind.dateColumn};
}

} // namespace

TFMoneyBill::TFMoneyBill(AppContext &app, const MoneyBillKind &kind, QWidget *parent)
    : BillFrame(app, headerOf(kind), parent), kind_(kind)
{
    useHooks(kind);
    // ChoiceBox is created before arrangeHeader runs, because arrangeHeader places it wherever the
    // kind lists a Choice header box.
    if (kind.hasChoice()) {
        ChoiceBox = new QComboBox(this);
        ChoiceBox->setObjectName(QStringLiteral("ChoiceBox"));
    }
    holdTextWidth(Edit1, 50);
    holdTextWidth(Edit4, 255);
    auto *footer = new QHBoxLayout;
    footer->addWidget(new QLabel(QStringLiteral("摘要："), this));
    footer->addWidget(Edit4, 1);

    makeButtons();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    // Tab order follows the header boxes as arranged, then the grid, the summary and finally the
    // kind's buttons in the order the kind lists them.
    QList<QWidget *> tabOrder = arrangeHeader();
    tabOrder << DBGridEh1->view() << Edit4;
    // Only visibility decides whether Add shows; the loop below places exactly the buttons the
    // kind lists.
    AddButton->setVisible(kind.hasAddButton());
    for (MoneyButton which : kind.buttons) {
        buttons->addWidget(button(which));
        tabOrder << button(which);
    }
    chainTabs(tabOrder);
    layOut({}, {footer, buttons});

    connectCommon(kind.hasAddButton());
    // Both double-click handlers can be connected for one kind; each filters by field, the item
    // replace skipping ellipsis cells and pickAgain running only where picksAt accepts the field.
    if (kind.shape == MoneyLineShape::ItemAndAccount)
        connect(DBGridEh1, &DBGrid::cellDoubleClicked, this, [this](const QString &field) {
            if (!DBGridEh1->hasEllipsis(field) && !isReadOnly())
                guard::run(app_.dialogs, this, [this] { replaceItem(); });
        });
    if (kind.pickLines)
        connect(DBGridEh1, &DBGrid::cellDoubleClicked, this, [this](const QString &field) {
            if (picksAt(field))
                guard::run(app_.dialogs, this, [this] { pickAgain(); });
        });
    // For a transfer, reaching the end of the grid goes through startLine, which appends only into
    // an empty set and otherwise refuses a second line.
    if (kind.shape == MoneyLineShape::TwoAccounts)
        connect(DBGridEh1->view(), &GridView::endReached, this,
                guard::slot(app_.dialogs, this, [this] { startLine(); }));
    // Delete removes the line even while typing in a header box or the summary.
    deleteFromTextBoxes({Enumber, Edit1, Edit4, ComboBox2->lineEdit()});

    // Opening: the combos, today's date, the next number, an empty set of lines.
    if (kind.hasStorehouse)
        FillStorehouseCombo(app_.data, ComboBox1);
    if (ChoiceBox) {
        // The choice table's name serves as both column and table, so the entries are that single
        // column, sorted, each shown as text.
        const RowSet entries = app_.data.ADOConnection1.query(
            QStringLiteral("select %1 from %2 order by %1").arg(kind.choiceTable, kind.choiceTable));
        for (const QVariantList &row : entries.rows)
            ChoiceBox->addItem(sqlvalue::toString(row.value(0)));
    }
    FillClerkCombo(app_.data, ComboBox2, app_.vars.CurClerkID);
    openBill(kind_.masterTable, kind_.detailTable);
    // Every line post goes through checkLine, which shows the refusal and throws AbortError so the
    // post does not happen.
    lines_->beforePost = [this](DataSet &ds) { checkLine(ds); };
    lines_->onFieldChanged = [this](DataSet &ds, const QString &field) { fieldChanged(ds, field); };
    // A LineID column in the kind is a calculated row number rather than a stored one: row 0 shows
    // 1 and row 4 shows 5.
    if (std::any_of(kind.columns.begin(), kind.columns.end(), [](const MoneyColumn &c) { return c.field == QLatin1String("LineID"); })) {
        lines_->addCalculatedField(QStringLiteral("LineID"), QStringLiteral("行号"));
        lines_->onCalcFields = [](DataSet &ds, int row) { ds.setValueAt(row, ds.fieldIndex(QStringLiteral("LineID")), row + 1); };
    }
    DBGridEh1->setNumberFormat(kind_.amountField, NumberFormat::money());
    // Summed columns get the same money format as the amount field set just above.
    for (const MoneyColumn &c : kind.columns) {
        if (c.summed)
            DBGridEh1->setNumberFormat(c.field, NumberFormat::money());
        // A ticket line's account is chosen, never typed.
        if (c.ellipsis && kind.shape == MoneyLineShape::Tickets)
            DBGridEh1->setEllipsisOnly(c.field);
    }
    DBGridEh1->setFooterCaption(kind_.footerCaption);
    openLines();
    resize(792, 473);
}

// Maps each MoneyButton to the frame's button; the trailing nullptr is reached only for a value
// outside the enum's six cases.
QPushButton *TFMoneyBill::button(MoneyButton which) const
{
    switch (which) {
    case MoneyButton::Save: return SaveButton;
    case MoneyButton::Close: return CloseButton;
    case MoneyButton::Delete: return DeleteButton;
    case MoneyButton::Add: return AddButton;
    case MoneyButton::Print: return PrintButton;
    case MoneyButton::Export: return ExportButton;
    }
    return nullptr;
}

QList<QWidget *> TFMoneyBill::arrangeHeader()
{
    // The frame's layout gives way to the kind's order, three boxes a row.
    while (QLayoutItem *item = headerLayout_->takeAt(0)) {
        // Labels are deleted outright, while the boxes the frame made survive so they can be
        // placed again below.
        if (auto *label = qobject_cast<QLabel *>(item->widget()))
            delete label;
        if (QLayout *row = item->layout())
            delete row; // the partner row; its box and button stay
        else
            delete item;
    }
    QList<QWidget *> order;
    // cell counts the placed boxes, three to a row: cell 4 goes to row 1, its label in column 2
    // and its box in column 3 (4/3 = 1, (4%3)*2 = 2).
    int cell = 0;
    auto label = [&](const QString &text) {
        headerLayout_->addWidget(new QLabel(text, this), cell / 3, (cell % 3) * 2);
    };
    auto place = [&](const QString &text, QWidget *box) {
        label(text);
        headerLayout_->addWidget(box, cell / 3, (cell % 3) * 2 + 1);
        order << box;
        ++cell;
    };
    for (MoneyHeaderBox box : kind_.header) {
        switch (box) {
        case MoneyHeaderBox::Number:
            place(QStringLiteral("单据号："), Enumber);
            break;
        // The partner takes one cell: its edit and select button share a nested layout, and both
        // join the tab order.
        case MoneyHeaderBox::Partner: {
            label(kind_.partnerLabel);
            auto *partner = new QHBoxLayout;
            partner->addWidget(Edit1);
            partner->addWidget(SelectButton);
            headerLayout_->addLayout(partner, cell / 3, (cell % 3) * 2 + 1);
            order << Edit1 << SelectButton;
            ++cell;
            break;
        }
        case MoneyHeaderBox::Date:
            place(kind_.dateLabel, DateTimePicker1);
            break;
        case MoneyHeaderBox::Clerk:
            place(QStringLiteral("经手人："), ComboBox2);
            break;
        case MoneyHeaderBox::Storehouse:
            place(QStringLiteral("仓库："), ComboBox1);
            break;
        case MoneyHeaderBox::Choice:
            place(kind_.choiceLabel, ChoiceBox);
            break;
        }
    }
    return order;
}

void TFMoneyBill::showLines()
{
    showLineColumns(kind_.columns);
    lines_->field(kind_.amountField).displayFormat = QStringLiteral("#,###.00");
    if (lines_->hasField(QStringLiteral("ItemName")))
        lines_->field(QStringLiteral("ItemName")).readOnly = true;
    // Names and amounts readable at a glance, the remark takes the rest.
    for (int i = 0; i < DBGridEh1->model()->columnCount(); ++i) {
        const int f = DBGridEh1->model()->fieldOfColumn(i);
        // A column with no field (f < 0) gets an empty name and keeps its default width.
        const QString name = f < 0 ? QString() : lines_->fields()[f].name;
        const bool remark = name.compare(QLatin1String("Remark"), Qt::CaseInsensitive) == 0;
        const bool amount = name.compare(kind_.amountField, Qt::CaseInsensitive) == 0;
        if (f >= 0)
            DBGridEh1->view()->setColumnWidth(i, remark ? 300 : amount ? 120 : 150);
    }
    // The transfer's one line is typed straight into the grid.
    if (kind_.shape == MoneyLineShape::TwoAccounts)
        lines_->append();
}

void TFMoneyBill::focusLines()
{
    DBGridEh1->view()->setFocus();
}

Money TFMoneyBill::total() const
{
    return moneyBillTotal(kind_, *lines_);
}

void TFMoneyBill::checkLine(DataSet &ds)
{
    const MoneyBillMessages &m = kind_.messages;
    auto empty = [&ds](const char *field) { return blank(ds.text(QString::fromLatin1(field))); };
    QString refusal;
    // Only the first failing check is reported: on an item-and-account line, a missing item hides
    // a missing account. Tickets go to runLineChecks and leave no refusal here.
    switch (kind_.shape) {
    case MoneyLineShape::Account:
        if (empty("AccountName") || empty("AccountID"))
            refusal = m.noAccount;
        break;
    case MoneyLineShape::ItemAndAccount:
        if (empty("ItemName") || empty("ItemID"))
            refusal = m.noItem;
        else if (empty("AccountName") || empty("AccountID"))
            refusal = m.noAccount;
        break;
    case MoneyLineShape::TwoAccounts:
        if (empty("OutAccountName") || empty("InAccountName") || empty("OutAccountID") ||
            empty("InAccountID"))
            refusal = m.noAccount;
        else if (ds.recordCount() > 1)
            refusal = m.oneLine;
        break;
    case MoneyLineShape::Tickets:
        runLineChecks(ds);
        break;
    }
    if (refusal.isEmpty())
        return;
    app_.dialogs.say(this, refusal);
    throw AbortError();
}

void TFMoneyBill::computeDifferences(DataSet &ds, const QString &field)
{
    // For each difference whose from or less field just changed, the target becomes from minus
    // less: for example, from 500 and less 120 give 380. When both inputs are blank, the target is
    // cleared rather than set to 0.
    for (const MoneyDifference &d : kind_.computed) {
        if (field.compare(d.from, Qt::CaseInsensitive) != 0 && field.compare(d.less, Qt::CaseInsensitive) != 0)
            continue;
        const bool none = blank(ds.text(d.from)) && blank(ds.text(d.less));
        ds.setValue(d.field, none ? QVariant() : QVariant::fromValue(ds.money(d.from) - ds.money(d.less)));
    }
}

void TFMoneyBill::fieldChanged(DataSet &ds, const QString &field)
{
    computeDifferences(ds, field);
    // Account cells take names only from the picker: typed text goes back.
    if (!picking_ && DBGridEh1->hasEllipsis(field)) {
        picking_ = true;
        // The name is looked up from the stored ID, so typed text is replaced by that account's
        // name, or cleared when the lookup returns nothing.
        const QString name = LookupAccountName(app_.data, ds.value(idFieldOf(field)));
        ds.setValue(field, name.isEmpty() ? QVariant() : QVariant(name));
        picking_ = false;
    }
}

void TFMoneyBill::setLineAccount(const QString &field, const QString &accountId, const QString &accountName)
{
    // Does nothing without a current line. The ID is written before the name, both while picking_
    // is set, so fieldChanged leaves the picked name in place; an ID that is not numeric converts
    // to 0.
    if (lines_->recNo() < 0)
        return;
    picking_ = true;
    lines_->setValue(idFieldOf(field), accountId.toLongLong());
    lines_->setValue(field, accountName);
    picking_ = false;
}

void TFMoneyBill::ellipsis(const QString &field)
{
    if (lines_->recNo() < 0)
        return;
    // The picker starts from the cell's current ID and hands back id and name only when
    // PickAccount returns true.
    QString id = lines_->text(idFieldOf(field)), name;
    if (PickAccount(app_, cellAnchor(), id, name))
        setLineAccount(field, id, name);
}

void TFMoneyBill::setLineItem(const QString &itemId, const QString &itemName)
{
    // An empty set first gets a line from storeAndAppend; if that fails, nothing is written.
    if (lines_->isEmpty() && !storeAndAppend())
        return;
    lines_->setValue(QStringLiteral("ItemID"), itemId.toLongLong());
    lines_->setValue(QStringLiteral("ItemName"), itemName);
}

void TFMoneyBill::replaceItem()
{
    QString id, name;
    if (PickMoneyItem(app_, this, kind_.itemType, id, name))
        setLineItem(id, name);
}

void TFMoneyBill::addLine()
{
    if (!kind_.hasAddButton())
        return;
    if (kind_.pickLines) {
        addPickedLines();
        return;
    }
    QString id, name;
    // Item-and-account kinds ask for the item before appending, so cancelling the item dialog adds
    // no line; other shapes append and put the cursor on AccountName.
    if (kind_.shape == MoneyLineShape::ItemAndAccount && !PickMoneyItem(app_, this, kind_.itemType, id, name))
        return;
    if (!storeAndAppend())
        return;
    if (kind_.shape == MoneyLineShape::ItemAndAccount) {
        setLineItem(id, name);
        DBGridEh1->focusField(kind_.amountField);
    } else {
        DBGridEh1->focusField(QStringLiteral("AccountName"));
    }
}

void TFMoneyBill::startLine()
{
    if (lines_->isEmpty()) {
        lines_->append();
        return;
    }
    // The line being typed is checked before a second one is refused.
    if (lines_->isEditing() && !blankNewLine() && !postEditedLine())
        return;
    // This message also shows after the edited line posts successfully, since the transfer keeps
    // its single line either way.
    app_.dialogs.say(this, kind_.messages.oneLine);
}

bool TFMoneyBill::nothingToDelete() const
{
    // A single untouched new line counts as nothing to delete.
    return lines_->isEmpty() || (lines_->recordCount() == 1 && blankNewLine());
}

void TFMoneyBill::removeLine()
{
    lines_->remove();
    // After a transfer's only line is removed, a fresh empty line is appended so there is always
    // one to type into.
    if (kind_.shape == MoneyLineShape::TwoAccounts && lines_->isEmpty())
        lines_->append();
}

bool TFMoneyBill::lineUnfinished() const
{
    switch (kind_.shape) {
    case MoneyLineShape::Account:
        return blank(lines_->text(QStringLiteral("AccountName")));
    case MoneyLineShape::ItemAndAccount:
        return blank(lines_->text(QStringLiteral("ItemName")));
    case MoneyLineShape::TwoAccounts:
        return blankNewLine();
    case MoneyLineShape::Tickets:
        // A ticket line counts as unfinished only when both MaintainID and MerchandiseID are
        // blank.
        return blank(lines_->text(QStringLiteral("MaintainID"))) && blank(lines_->text(QStringLiteral("MerchandiseID")));
    }
    return false;
}

bool TFMoneyBill::askSave()
{
    return app_.dialogs.confirm(this, kind_.messages.saveQuestion, MsgIcon::Information);
}

MoneyBillHeader TFMoneyBill::currentHeader() const
{
    MoneyBillHeader h;
    h.orderId = Enumber->text().trimmed();
    // The date takes the picker's day with the clock's current time; the clerk comes from the
    // session's current clerk, not from ComboBox2's selection.
    h.date = QDateTime(DateTimePicker1->date(), app_.clock.now().time());
    h.partnerName = Edit1->text().trimmed();
    h.clientId = partnerId_;
    h.storehouseName = ComboBox1->currentText();
    h.clerkId = app_.vars.CurClerkID;
    h.resume = Edit4->text();
    if (ChoiceBox)
        h.choice = ChoiceBox->currentText();
    return h;
}

bool TFMoneyBill::headerCheck(SaveStep step)
{
    // A refusal from the step is shown and becomes false; any other exception passes on to the
    // caller.
    try {
        checkMoneyBillStep(app_.data.ADOConnection1, kind_, currentHeader(), *lines_, step);
        return true;
    } catch (const BillRefusal &r) {
        app_.dialogs.say(this, r.message());
        return false;
    }
}

void TFMoneyBill::showSavedHeader(const QVariantMap &master)
{
    if (kind_.hasStorehouse)
        ComboBox1->setCurrentText(LookupStorehouseName(app_.data, master.value(QStringLiteral("storehouseid"))));
    // Master keys are read in lower case; an empty clientid clears the partner box instead of
    // looking up a name.
    partnerId_ = sqlvalue::toString(master.value(QStringLiteral("clientid")));
    Edit1->setText(partnerId_.isEmpty() ? QString() : GetClientName(app_.data, partnerId_));
    if (ChoiceBox) {
        const QString chosen = sqlvalue::toString(master.value(kind_.choiceColumn.toLower()));
        if (ChoiceBox->findText(chosen) < 0)
            ChoiceBox->addItem(chosen); // an entry deleted since still shows
        ChoiceBox->setCurrentText(chosen);
    }
}

bool TFMoneyBill::saveBill()
{
    // The save has three stages, and each can stop it with a message: the frame's steps, then
    // resolving names and the credit limit (limitAccepted gets the verdict and decides whether to
    // go on), then the posting transaction.
    if (!runSaveSteps())
        return false;

    const MoneyBillHeader h = currentHeader();
    Database &db = app_.data.ADOConnection1;
    ResolvedMoneyBill bill;
    try {
        bill = resolveMoneyBill(db, kind_, h, *lines_);
        if (!limitAccepted(moneyWithinCreditLimit(db, kind_, bill)))
            return false;
    } catch (const BillRefusal &r) {
        app_.dialogs.say(this, r.message());
        return false;
    }

    try {
        // The GridPause is held only for the duration of postMoneyBill and is released when this
        // try block ends.
        const GridPause pause(DBGridEh1);
        postMoneyBill(db, kind_, bill, *lines_);
    } catch (const BillRefusal &r) {
        app_.dialogs.say(this, r.message());
        return false;
    } catch (const DbError &) {
        // A database error shows the generic save-failure text rather than the error's own
        // message.
        app_.dialogs.say(this, guard::kSaveFailed);
        return false;
    }
    app_.dialogs.say(this, QStringLiteral("单据保存成功。"));
    // Only a successful post clears the password flag and starts the next bill.
    passwordFlag_ = false;
    startNextBill();
    return true;
}
