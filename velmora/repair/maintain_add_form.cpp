/*
 * Edits one repair ticket, a Maintain row, across a customer tab and a repair tab, and can also
 * add tickets one after another in one sitting. The row lives in a batch-mode DataSet. A new
 * ticket opens an empty query and appends a row that onNewRecord fills with defaults, while an
 * existing one is read by OrderID and put into edit. The widgets are not bound to the row: load()
 * copies the row into line edits, radio groups and combo boxes, and store() copies them back,
 * writing only fields whose values differ. confirm() checks, stores, posts and applies the row in
 * a transaction, then closes when editing or starts the next ticket when adding, while reject()
 * discards whatever was not applied.
 */
#include "maintain_add_form.h"

#include "app_context.h"
#include "bill_dialogs.h"
#include "dataset.h"
#include "dialogs.h"
#include "guard.h"
#include "helpers.h"
#include "keys.h"
#include "maintain_history.h"
#include "numeric_edit.h"
#include "order_number.h"
#include "report_preview.h"
#include "schema/schema.h"
#include "tfdata.h"
#include "value_marks.h"
#include "widgets.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kTable = QStringLiteral("Maintain");
const QStringList kDateFields{QStringLiteral("MaintainDate"), QStringLiteral("BuyDate"), QStringLiteral("FinishDate"),
                              QStringLiteral("TakeDate")};
// Columns whose radio answer is stored as a bit: the first item (是, 已结) is 0.
const QStringList kBitRadios{QStringLiteral("FTWZ"), QStringLiteral("FWTD"), QStringLiteral("States")};

// Label and editor pairs, three to a row.
struct Pager {
    // The grid the pairs go into; each pair takes a label column and an editor column.
    QGridLayout *grid;
    // Cells used so far, three to a row; a pair's row is n / 3 and its label column is (n % 3) *
    // 2.
    int n = 0;
    void add(QWidget *page, const QString &label, QWidget *w, int span = 1)
    {
        // A pair that would run past the row's third cell starts the next row. At n = 4 with span
        // 3, 1 + 3 > 3 moves n to 6, so the label lands in row 2, column 0, the editor spans 5
        // columns, and n ends at 9.
        if (n % 3 + span > 3)
            n += 3 - n % 3;
        grid->addWidget(new QLabel(label, page), n / 3, (n % 3) * 2);
        // The editor also covers the label columns it passes over, hence span * 2 - 1 grid
        // columns.
        grid->addWidget(w, n / 3, (n % 3) * 2 + 1, 1, span * 2 - 1);
        n += span;
    }
};

// Tries the formats from the longest to the shortest and returns the first valid result. When none
// matches, *ok becomes false and an invalid QDateTime comes back. Empty text never reaches here,
// because store() turns it into NULL first.
QDateTime parseDate(const QString &t, bool *ok)
{
    *ok = true;
    for (const char *f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
        if (dt.isValid())
            return dt;
    }
    *ok = false;
    return {};
}

// Wide enough to show a date with its time whole in the box's own font: a
// saved ticket's next 送修日期 carries the time, and a narrower box scrolls.
int dateTimeWidth(const QLineEdit *e)
{
    const QFontMetrics fm = e->fontMetrics();
    const QMargins m = e->textMargins();
    // The edit keeps two pixels each side of its text, and one for the cursor.
    const QSize text(fm.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 5 + m.left() + m.right(), fm.height());
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e);
    // The style adds its frame and padding around the text size, giving the full box width.
    return e->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, text, e).width();
}

} // namespace

TFMaintain_add_form::TFMaintain_add_form(AppContext &app, const QString &orderId, QWidget *parent)
    : QDialog(parent), ADOQuery1(new DataSet(&app.data.ADOConnection1, this)), app_(app), isNew_(orderId.isEmpty())
{
    setObjectName(QStringLiteral("TFMaintain_add_form"));
    setWindowTitle(QStringLiteral("维修单"));
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    ADOQuery1->setUpdateTable(kTable, {QStringLiteral("OrderID")});
    // In batch mode posted changes wait in the DataSet until applyUpdates, which confirm() runs
    // inside a transaction and reject() discards with cancelUpdates.
    ADOQuery1->setBatchMode(true);
    ADOQuery1->onNewRecord = [this](DataSet &ds) {
        // A new row takes the next order number from NextOrderID for Maintain; the user may
        // overwrite it in the OrderID box.
        ds.setValue(QStringLiteral("OrderID"), NextOrderID(app_.data.ADOConnection1, kTable));
        for (const char *bit : {"DC", "CDQ", "States"})
            ds.setValue(QString::fromLatin1(bit), true);
        // FTWZ and FWTD stored as false check their first answer, 是, while States true checks 未结
        // (see kBitRadios).
        ds.setValue(QStringLiteral("FTWZ"), false);
        ds.setValue(QStringLiteral("FWTD"), false);
        ds.setValue(QStringLiteral("CXPL"), 1);
        // SFBX and SFTGBJ at 1 check their second answer, 否.
        ds.setValue(QStringLiteral("SFBX"), 1);
        ds.setValue(QStringLiteral("SFTGBJ"), 1);
        ds.setValue(QStringLiteral("SIM"), QStringLiteral("")); // the empty text: a null one is stored as NULL
    };
    if (isNew_) {
        // WHERE 1 = 0 returns the columns with no rows, giving newRow an empty set to append to.
        ADOQuery1->setSql(QStringLiteral("SELECT * FROM Maintain WHERE 1 = 0"));
    } else {
        ADOQuery1->setSql(QStringLiteral("SELECT * FROM Maintain WHERE OrderID = :aa"));
        ADOQuery1->setParam(QStringLiteral("aa"), orderId);
    }
    ADOQuery1->open();

    auto *outer = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(buildCustomerPage(), QStringLiteral("用户联"));
    PageControl1->addTab(buildRepairPage(), QStringLiteral("维修联"));
    outer->addWidget(PageControl1, 1);
    OkButton = makeButton(this, QStringLiteral("OkButton"), QStringLiteral("确定"));
    CancelButton = makeButton(this, QStringLiteral("CancelButton"), QStringLiteral("取消"));
    outer->addLayout(buttonRow(OkButton, CancelButton));
    // guard::slot tells the user of a failure inside confirm instead of letting it escape the
    // click.
    connect(OkButton, &QPushButton::clicked, this, guard::slot(app_.dialogs, this, [this] { confirm(); }));
    connect(CancelButton, &QPushButton::clicked, this, &TFMaintain_add_form::reject);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        // The repair tab's labels are copies, so they are refreshed from the customer tab each
        // time it is shown.
        if (page == 1)
            copyToRepairPage();
    });
    FormKeys::install(this);

    // The lists are filled before the first load: newRow takes the first service point from
    // KHFWWDBox, and load looks up the colour among DBComboBox5's items.
    fillLists();
    if (isNew_) {
        newRow();
        // The first ticket of a sitting is dated today; the ones after it carry the time.
        ADOQuery1->setValue(QStringLiteral("MaintainDate"), QDateTime(app_.clock.now().date(), QTime(0, 0)));
        load();
    } else if (!ADOQuery1->isEmpty()) {
        // The loaded number lets confirm() tell a clash with another ticket apart from the
        // ticket's own number.
        storedOrderId_ = ADOQuery1->text(QStringLiteral("OrderID"));
        ADOQuery1->edit();
        load();
        QString name;
        // FindClerk resolves the stored clerk ID; the box shows a name only when an ID was found.
        FindClerk(app_.data, ADOQuery1->text(QStringLiteral("ClerkID")), clerkId_, name);
        DBComboBox4->setEditText(clerkId_.isEmpty() ? QString() : name);
        // The engineer is optional: an empty MaintainClerkID clears engineerId_ and leaves the box
        // empty.
        const QString engineer = ADOQuery1->text(QStringLiteral("MaintainClerkID"));
        if (!engineer.isEmpty())
            FindClerk(app_.data, engineer, engineerId_, name);
        else
            engineerId_.clear();
        DBComboBox2->setEditText(engineerId_.isEmpty() ? QString() : name);
    }
    box(QStringLiteral("OrderID"))->setFocus();
}

TFMaintain_add_form::~TFMaintain_add_form()
{
    // The hook captures this, so it is cleared before the dialog's members go.
    ADOQuery1->onNewRecord = nullptr;
}

QLineEdit *TFMaintain_add_form::addBox(QWidget *page, const QString &field)
{
    auto *e = new QLineEdit(page);
    // The object name is the column name; load and store read it back to know which field a box
    // edits.
    e->setObjectName(field);
    if (kDateFields.contains(field)) {
        e->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
        e->setMinimumWidth(dateTimeWidth(e));
    } else {
        // Every other box gets a width fitted to its column's size in the schema.
        holdTextWidth(e, schema::columnWidth(kTable, field));
    }
    boxes_.insert(field.toLower(), e);
    return e;
}

QButtonGroup *TFMaintain_add_form::addRadios(QWidget *page, const QString &field, const QStringList &texts)
{
    auto *holder = new QWidget(page);
    // The holder is named after the field: the customer page finds the holder by that name, and
    // load and store reach the column through the group's parent.
    holder->setObjectName(field);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto *group = new QButtonGroup(holder);
    for (int i = 0; i < texts.size(); ++i) {
        auto *r = new QRadioButton(texts[i], holder);
        r->setObjectName(field + QString::number(i));
        // Button IDs follow the text order from 0, and for columns outside kBitRadios that ID is
        // the stored value: 是 0, 否 1, 检测 2.
        group->addButton(r, i);
        row->addWidget(r);
    }
    radios_.insert(field.toLower(), group);
    return group;
}

QComboBox *TFMaintain_add_form::addQuickFill(QWidget *page, const QString &objectName, const QString &table,
                                             const QString &order)
{
    auto *c = new QComboBox(page);
    c->setObjectName(objectName);
    // Remembers the phrase table and its ORDER BY text, read again on each focus.
    quickFills_.insert(c, {table, order});
    // Entering the box reads its list again: phrases set up meanwhile are offered.
    c->installEventFilter(this);
    connect(c, &QComboBox::activated, this, [this, c] { quickFill(c); });
    return c;
}

QWidget *TFMaintain_add_form::buildCustomerPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto *v = new QVBoxLayout(page);
    Pager p{new QGridLayout};
    v->addLayout(p.grid);
    const auto text = [&](const QString &label, const char *field, int span = 1) {
        p.add(page, label, addBox(page, QString::fromLatin1(field)), span);
    };
    text(QStringLiteral("维修单号"), "OrderID");
    text(QStringLiteral("送修日期"), "MaintainDate");
    DBComboBox4 = new QComboBox(page);
    DBComboBox4->setObjectName(QStringLiteral("DBComboBox4"));
    DBComboBox4->setEditable(true);
    p.add(page, QStringLiteral("接机员"), DBComboBox4);
    text(QStringLiteral("IMEI号"), "IMEI");
    DBEdit20 = new QComboBox(page);
    DBEdit20->setObjectName(QStringLiteral("DBEdit20"));
    DBEdit20->setEditable(true);
    holdTextWidth(DBEdit20->lineEdit(), schema::columnWidth(QStringLiteral("Merchandise"), QStringLiteral("MerchandiseName")));
    p.add(page, QStringLiteral("手机型号"), DBEdit20);
    text(QStringLiteral("S/N"), "SN");
    text(QStringLiteral("顾客姓名"), "BuyerID");
    text(QStringLiteral("联系电话"), "telxh");
    text(QStringLiteral("购买日期"), "BuyDate");
    text(QStringLiteral("购机地点"), "BuyAddress");
    text(QStringLiteral("SMI卡："), "SIM");
    DBComboBox5 = new QComboBox(page);
    DBComboBox5->setObjectName(QStringLiteral("DBComboBox5"));
    p.add(page, QStringLiteral("颜色"), DBComboBox5);
    // Places a phrase combo and records in quickFillField_ the column it fills, then puts that
    // column's box after it over two cells.
    const auto quick = [&](const QString &label, QComboBox *&combo, const char *name, const char *table, const char *order,
                           const char *field) {
        combo = addQuickFill(page, QString::fromLatin1(name), QString::fromLatin1(table), QString::fromLatin1(order));
        quickFillField_.insert(combo, QString::fromLatin1(field));
        p.add(page, label, combo);
        text(QString(), field, 2);
    };
    quick(QStringLiteral("手机附件"), ComboBox9, "ComboBox9", "sjfj", " ORDER BY sjfj", "SJFJ");
    quick(QStringLiteral("外观说明"), ComboBox6, "ComboBox6", "WGSM", "", "WGSM");
    // A span of 3 fills a whole row.
    text(QStringLiteral("其它"), "WGSMQT", 3);
    quick(QStringLiteral("故障现象"), ComboBox7, "ComboBox7", "gzxx", "", "GZXX");
    text(QStringLiteral("其它"), "GZXXQT", 3);
    quick(QStringLiteral("维修方式确认"), ComboBox8, "ComboBox8", "wxfs", "", "WXFS");
    text(QStringLiteral("其它"), "WXFSqt", 3);
    const QStringList yesNoTest{QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("检测")};
    const QStringList yesNo{QStringLiteral("是"), QStringLiteral("否")};
    // The holder is found by the field name that addRadios gave it.
    const auto radio = [&](const QString &label, const char *field, const QStringList &texts) {
        addRadios(page, QString::fromLatin1(field), texts);
        p.add(page, label, page->findChild<QWidget *>(QString::fromLatin1(field)));
    };
    radio(QStringLiteral("是否保修"), "SFBX", yesNoTest);
    radio(QStringLiteral("封条是否完整"), "FTWZ", yesNo);
    radio(QStringLiteral("是否提供备机"), "SFTGBJ", yesNoTest);
    text(QStringLiteral("备机说明"), "BJSM", 3);
    text(QStringLiteral("收费说明"), "SFSM", 3);
    DBComboBox2 = new QComboBox(page);
    DBComboBox2->setObjectName(QStringLiteral("DBComboBox2"));
    DBComboBox2->setEditable(true);
    p.add(page, QStringLiteral("工程师"), DBComboBox2);
    text(QStringLiteral("修复日期"), "FinishDate");
    text(QStringLiteral("顾客取机日期"), "TakeDate");
    // Empty labels leave room for signatures on the form.
    p.add(page, QStringLiteral("客户服务中心签收："), new QLabel(page));
    p.add(page, QStringLiteral("客户取回手机签名："), new QLabel(page));
    radio(QStringLiteral("服务人员的态度是否满意"), "FWTD", yesNo);
    radio(QStringLiteral("结单状态"), "States", {QStringLiteral("已结"), QStringLiteral("未结")});

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("相关资料："), page));
    BuyButton = makeButton(page, QStringLiteral("BuyButton"), QStringLiteral("进货单"));
    SaleButton = makeButton(page, QStringLiteral("SaleButton"), QStringLiteral("销售资料"));
    HistoryButton = makeButton(page, QStringLiteral("HistoryButton"), QStringLiteral("维修记录"));
    PrintReceiptButton = makeButton(page, QStringLiteral("PrintReceiptButton"), QStringLiteral("打印回执联"));
    PrintCustomerButton = makeButton(page, QStringLiteral("PrintCustomerButton"), QStringLiteral("打印用户联"));
    for (QPushButton *b : {BuyButton, SaleButton, HistoryButton, PrintReceiptButton, PrintCustomerButton})
        buttons->addWidget(b);
    buttons->addStretch();
    v->addLayout(buttons);
    v->addStretch();

    // Each button below reads the IMEI, trimmed, at the moment of the click.
    const auto imei = [this] { return box(QStringLiteral("IMEI"))->text().trimmed(); };
    // The lookups and windows below read the server: a failure is told, the typed values stay.
    const auto guarded = [this](std::function<void()> work) { return guard::slot(app_.dialogs, this, std::move(work)); };
    connect(BuyButton, &QPushButton::clicked, this, guarded([this, imei] {
                TjhList_Form f(app_, imei(), this);
                app_.dialogs.exec(&f);
            }));
    connect(HistoryButton, &QPushButton::clicked, this, guarded([this, imei] {
                TwxjlList_Form f(app_, imei(), this);
                app_.dialogs.exec(&f);
            }));
    connect(SaleButton, &QPushButton::clicked, this, guarded([this, imei] {
                TFGoods_client_data f(app_, imei(), this);
                app_.dialogs.exec(&f);
            }));
    connect(PrintReceiptButton, &QPushButton::clicked, this, guarded([this] { printTicket(QStringLiteral("wx_hzl")); }));
    connect(PrintCustomerButton, &QPushButton::clicked, this, guarded([this] { printTicket(QStringLiteral("wx_yhl")); }));
    connect(box(QStringLiteral("IMEI")), &QLineEdit::editingFinished, this, guarded([this] { leaveImei(); }));
    watchImeiCheckDigit(box(QStringLiteral("IMEI")));
    connect(DBEdit20->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] { leaveModel(); }));
    // ResolveClerkBox matches the typed text and keeps the result in clerkId_, which confirm()
    // writes to ClerkID; the engineer box below does the same with engineerId_.
    connect(DBComboBox4->lineEdit(), &QLineEdit::editingFinished, this,
            guarded([this] { ResolveClerkBox(app_.data, DBComboBox4, clerkId_); }));
    connect(DBComboBox2->lineEdit(), &QLineEdit::editingFinished, this,
            guarded([this] { ResolveClerkBox(app_.data, DBComboBox2, engineerId_); }));
    return page;
}

QWidget *TFMaintain_add_form::buildRepairPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto *v = new QVBoxLayout(page);
    Pager p{new QGridLayout};
    v->addLayout(p.grid);
    KHFWWDBox = new QComboBox(page);
    KHFWWDBox->setObjectName(QStringLiteral("KHFWWD"));
    KHFWWDBox->setEditable(true);
    holdTextWidth(KHFWWDBox->lineEdit(), schema::columnWidth(kTable, QStringLiteral("KHFWWD")));
    // The service point box spans two cells.
    p.add(page, QStringLiteral("客户服务网点"), KHFWWDBox, 2);
    // Adds an empty label that copyToRepairPage fills later.
    const auto copy = [&](const QString &label, const QString &name) {
        auto *l = new QLabel(page);
        l->setObjectName(name);
        p.add(page, label, l);
        return l;
    };
    copy(QStringLiteral("维修单号"), QStringLiteral("CopyOrderID"));
    copy(QStringLiteral("购买日期"), QStringLiteral("CopyBuyDate"));
    copy(QStringLiteral("手机型号"), QStringLiteral("CopyModel"));
    copy(QStringLiteral("IMEI号"), QStringLiteral("CopyIMEI"));
    NameLabel = copy(QStringLiteral("顾客姓名"), QStringLiteral("NameLabel"));
    PhoneLabel = copy(QStringLiteral("联系电话"), QStringLiteral("PhoneLabel"));
    WarrantyLabel = copy(QStringLiteral("是否保修"), QStringLiteral("WarrantyLabel"));
    v->addWidget(new QLabel(QStringLiteral("以下由维修工程填写："), page));
    Pager q{new QGridLayout};
    v->addLayout(q.grid);
    // Each of these boxes spans a whole row.
    for (const auto &[label, field] : {std::pair{"故障说明", "GZSM"}, {"处理方法", "CLFF"}, {"使用配件", "SYPJ"}})
        q.add(page, QString::fromUtf8(label), addBox(page, QString::fromLatin1(field)), 3);
    // 完成时间 is 修复日期 again: the two boxes show one value.
    finishCopy_ = new QLineEdit(page);
    // finishCopy_ is not in boxes_, so store() never reads it. textEdited fires only on user
    // typing, so mirroring into the FinishDate box, and load setting this box's text, cannot set
    // off a loop.
    finishCopy_->setObjectName(QStringLiteral("FinishDate2"));
    finishCopy_->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    finishCopy_->setMinimumWidth(dateTimeWidth(finishCopy_));
    q.add(page, QStringLiteral("完成时间"), finishCopy_);
    PrintRepairButton = makeButton(page, QStringLiteral("PrintRepairButton"), QStringLiteral("打印维修联"));
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(PrintRepairButton);
    v->addLayout(row);
    v->addStretch();
    connect(PrintRepairButton, &QPushButton::clicked, this,
            guard::slot(app_.dialogs, this, [this] { printTicket(QStringLiteral("wx_wxl")); }));
    connect(finishCopy_, &QLineEdit::textEdited, this, [this](const QString &t) { box(QStringLiteral("FinishDate"))->setText(t); });
    return page;
}

bool TFMaintain_add_form::eventFilter(QObject *watched, QEvent *event)
{
    // Only focus entering a phrase combo reloads its list.
    if (event->type() == QEvent::FocusIn)
        if (auto *c = qobject_cast<QComboBox *>(watched); c && quickFills_.contains(c)) {
            const auto &[table, order] = quickFills_.value(c);
            // A list that cannot be read keeps what it offered before.
            guard::run(app_.dialogs, this, [&] {
                const RowSet rs = app_.data.ADOConnection1.query(QStringLiteral("SELECT * FROM %1%2").arg(table, order));
                // Signals are blocked while the list is rebuilt, so clearing and adding items fire
                // no change signals.
                const QSignalBlocker block(c);
                c->clear();
                for (int i = 0; i < rs.size(); ++i)
                    c->addItem(sqlvalue::toString(rs.value(i, 0)).trimmed());
                // No entry is left chosen after the rebuild.
                c->setCurrentIndex(-1);
            });
        }
    // The event still goes on to the base class, so the combo takes focus as usual.
    return QDialog::eventFilter(watched, event);
}

void TFMaintain_add_form::fillLists()
{
    Database &db = app_.data.ADOConnection1;
    // A constructed FocusIn sends each phrase combo through eventFilter, loading its list once at
    // start.
    for (QComboBox *c : quickFills_.keys()) {
        QEvent focus(QEvent::FocusIn);
        eventFilter(c, &focus);
    }
    const RowSet goods = db.query(QStringLiteral("SELECT MerchandiseName FROM Merchandise ORDER BY MerchandiseName"));
    for (int i = 0; i < goods.size(); ++i)
        DBEdit20->addItem(sqlvalue::toString(goods.value(i, 0)).trimmed());
    // The first colour item carries a null value; load picks it for a NULL ColorID and store
    // writes its null back.
    DBComboBox5->addItem(QString(), QVariant()); // no colour
    const RowSet colors = db.query(QStringLiteral("SELECT ColorID, ColorName FROM Color ORDER BY ColorID"));
    for (int i = 0; i < colors.size(); ++i)
        DBComboBox5->addItem(sqlvalue::toString(colors.value(i, 1)), colors.value(i, 0));
    FillClerkCombo(app_.data, DBComboBox4, clerkId_);
    FillClerkCombo(app_.data, DBComboBox2, engineerId_);
    const RowSet points = db.query(QStringLiteral("SELECT KHFWWD FROM KHFWWD"));
    for (int i = 0; i < points.size(); ++i)
        KHFWWDBox->addItem(sqlvalue::toString(points.value(i, 0)).trimmed());
}

void TFMaintain_add_form::newRow()
{
    // append runs onNewRecord, so the defaults and a fresh number are in place before load.
    ADOQuery1->append();
    // With no service points, KHFWWD is not set here.
    if (KHFWWDBox->count() > 0)
        ADOQuery1->setValue(QStringLiteral("KHFWWD"), KHFWWDBox->itemText(0));
    // Cleared so that any clash on the new row's number counts as taken in confirm().
    storedOrderId_.clear();
}

void TFMaintain_add_form::load()
{
    const DataSet &ds = *ADOQuery1;
    for (auto it = boxes_.cbegin(); it != boxes_.cend(); ++it) {
        const QString field = it.value()->objectName();
        // Date columns are shown through ticketDateText; every other column as its text.
        it.value()->setText(kDateFields.contains(field) ? ticketDateText(ds.value(field)) : ds.text(field));
    }
    // The repair page's copy of the finish date follows the loaded value.
    finishCopy_->setText(box(QStringLiteral("FinishDate"))->text());
    for (auto it = radios_.cbegin(); it != radios_.cend(); ++it) {
        const QString field = it.value()->parent()->objectName();
        const QVariant v = ds.value(field);
        // Bit columns map false to button 0 and true to button 1; other columns use the stored
        // number as the button ID.
        const int id = kBitRadios.contains(field) ? int(sqlvalue::toBool(v)) : int(sqlvalue::toInt(v));
        // A value with no matching button leaves the group as it was.
        if (QAbstractButton *b = it.value()->button(id))
            b->setChecked(true);
    }
    modelId_ = ds.text(QStringLiteral("MerchandiseID"));
    const QVariant name = app_.data.ADOConnection1.scalar(
        QStringLiteral("SELECT MerchandiseName FROM Merchandise WHERE MerchandiseID = :aa"), {{QStringLiteral("aa"), modelId_}});
    // The box shows the model's name when Merchandise has this ID, and otherwise the stored ID
    // itself.
    modelShown_ = (name.isValid() ? sqlvalue::toString(name) : modelId_).trimmed();
    DBEdit20->setEditText(modelShown_);
    const QVariant color = ds.value(QStringLiteral("ColorID"));
    // A colour missing from the list falls back to item 0, the empty one.
    const int at = color.isNull() ? 0 : DBComboBox5->findData(sqlvalue::toInt(color));
    DBComboBox5->setCurrentIndex(at < 0 ? 0 : at);
    KHFWWDBox->setEditText(ds.text(QStringLiteral("KHFWWD")));
}

bool TFMaintain_add_form::store()
{
    DataSet &ds = *ADOQuery1;
    // Pairs of column and new value, compared with the row at the end.
    QList<QPair<QString, QVariant>> values;
    for (auto it = boxes_.cbegin(); it != boxes_.cend(); ++it) {
        QLineEdit *e = it.value();
        const QString field = e->objectName();
        if (kDateFields.contains(field)) {
            const QString t = e->text().trimmed();
            bool ok = true;
            // An empty date box becomes NULL; text in none of parseDate's formats stops the save.
            const QDateTime dt = t.isEmpty() ? QDateTime() : parseDate(t, &ok);
            if (!ok) {
                app_.dialogs.inform(this, QStringLiteral("请输入正确的日期（年-月-日）。"));
                // The box's parent is its tab page, which is brought forward before the box takes
                // focus.
                PageControl1->setCurrentWidget(e->parentWidget());
                e->setFocus();
                return false;
            }
            values.append({field, dt.isValid() ? QVariant(dt) : QVariant()});
        } else {
            // Only the order number is trimmed; other text is kept as typed.
            values.append({field, field == QStringLiteral("OrderID") ? e->text().trimmed() : e->text()});
        }
    }
    QString model;
    // resolveModel decides the model to store from DBEdit20; without one the save stops on the
    // first tab.
    if (!resolveModel(model)) {
        app_.dialogs.inform(this, QStringLiteral("请选择手机型号。"));
        PageControl1->setCurrentIndex(0);
        DBEdit20->setFocus();
        return false;
    }
    // The model may be no longer than MerchandiseID's width in the schema.
    if (model.size() > schema::columnWidth(kTable, QStringLiteral("MerchandiseID"))) {
        app_.dialogs.inform(this, QStringLiteral("手机型号不能超过25个字符。"));
        DBEdit20->setFocus();
        return false;
    }
    values.append({QStringLiteral("MerchandiseID"), model});
    values.append({QStringLiteral("ColorID"), DBComboBox5->currentData()});
    values.append({QStringLiteral("KHFWWD"), KHFWWDBox->currentText()});
    for (auto it = radios_.cbegin(); it != radios_.cend(); ++it) {
        const QString field = it.value()->parent()->objectName();
        const int id = it.value()->checkedId();
        // A group with no checked button (-1) leaves its column untouched.
        if (id >= 0)
            values.append({field, kBitRadios.contains(field) ? QVariant(id != 0) : QVariant(id)});
    }
    // Only what changed is written, so an untouched ticket stays unchanged.
    for (const auto &[field, v] : values) {
        const QVariant old = ds.value(field);
        // NULL and empty text count as equal, so an untouched empty box does not turn a NULL
        // column into empty text.
        const bool bothEmpty = (old.isNull() || sqlvalue::toString(old).isEmpty()) && (v.isNull() || sqlvalue::toString(v).isEmpty());
        // Otherwise a value is written when nullness differs or when the text of its bound form
        // differs from the stored text.
        if (!bothEmpty && (old.isNull() != v.isNull() || sqlvalue::toString(old) != sqlvalue::toString(sqlvalue::toBind(v))))
            ds.setValue(field, v);
    }
    return true;
}

void TFMaintain_add_form::copyToRepairPage()
{
    // The labels copy the boxes' current text rather than the row, so unsaved typing shows on the
    // repair tab.
    NameLabel->setText(box(QStringLiteral("BuyerID"))->text().trimmed());
    PhoneLabel->setText(box(QStringLiteral("telxh"))->text().trimmed());
    // With no warranty answer checked, warrantyText gets a null value.
    WarrantyLabel->setText(warrantyText(radios(QStringLiteral("SFBX"))->checkedId() < 0
                                            ? QVariant()
                                            : QVariant(radios(QStringLiteral("SFBX"))->checkedId())));
    findChild<QLabel *>(QStringLiteral("CopyOrderID"))->setText(box(QStringLiteral("OrderID"))->text());
    findChild<QLabel *>(QStringLiteral("CopyBuyDate"))->setText(box(QStringLiteral("BuyDate"))->text());
    findChild<QLabel *>(QStringLiteral("CopyModel"))->setText(DBEdit20->currentText());
    findChild<QLabel *>(QStringLiteral("CopyIMEI"))->setText(box(QStringLiteral("IMEI"))->text());
    finishCopy_->setText(box(QStringLiteral("FinishDate"))->text());
}

bool TFMaintain_add_form::confirm()
{
    // Nothing is checked or written unless the user agrees.
    if (!app_.dialogs.confirm(this, QStringLiteral("是否确定保存？"), MsgIcon::Information))
        return false;
    // The clerk boxes are resolved first, so the IDs written below match the boxes' text.
    leaveClerks();
    const struct {
        bool missing;
        const char *message;
        QWidget *at;
    } checks[] = {
        {box(QStringLiteral("OrderID"))->text().trimmed().isEmpty(), "请输入维修单号。", box(QStringLiteral("OrderID"))},
        {DBComboBox4->currentText().trimmed().isEmpty(), "请选择接机员。", DBComboBox4},
        {box(QStringLiteral("IMEI"))->text().trimmed().isEmpty(), "请输入IMEI号。", box(QStringLiteral("IMEI"))},
        {modelText().isEmpty(), "请输入手机型号。", DBEdit20},
    };
    // Only the first missing entry is reported, on the first tab with its box focused.
    for (const auto &c : checks)
        if (c.missing) {
            app_.dialogs.inform(this, QString::fromUtf8(c.message));
            PageControl1->setCurrentIndex(0);
            c.at->setFocus();
            return false;
        }
    // store() stops on a bad date or model and has already said why.
    if (!store())
        return false;
    DataSet &ds = *ADOQuery1;
    ds.setValue(QStringLiteral("ClerkID"), clerkId_);
    ds.setValue(QStringLiteral("ClerkName"), DBComboBox4->currentText());
    // No engineer stores NULL.
    ds.setValue(QStringLiteral("MaintainClerkID"), engineerId_.isEmpty() ? QVariant() : QVariant(engineerId_));
    Database &db = app_.data.ADOConnection1;
    // Read before posting, both for the clash check and for storedOrderId_ after success.
    const QString orderId = ds.text(QStringLiteral("OrderID"));
    try {
        // post moves the row into the batch; only applyUpdates writes it to the server, inside the
        // transaction.
        ds.post();
        Transaction tx(db);
        ds.applyUpdates();
        tx.commit();
    } catch (const DbError &) {
        // Only a number another ticket holds is the number's fault.
        const bool taken = (isNew_ || orderId != storedOrderId_) &&
                           db.scalar(QStringLiteral("SELECT count(*) FROM Maintain WHERE OrderID = :aa"),
                                     {{QStringLiteral("aa"), orderId}})
                                   .toInt() > 0;
        app_.dialogs.inform(this, taken ? QStringLiteral("维修单号不能相同。")
                                        : QStringLiteral("该信息正被其它表单使用或网络出现故障，不能保存。"));
        return false;
    }
    // Later clash checks in this sitting compare against the number just saved.
    storedOrderId_ = orderId;
    app_.dialogs.inform(this, QStringLiteral("单据保存成功。"));
    // onSaved, when set, runs after every successful save, in both modes.
    if (onSaved)
        onSaved();
    if (!isNew_) {
        accept();
        return true;
    }
    // Adding goes on with a fresh row, and from here MaintainDate carries the current time, unlike
    // the first ticket's midnight.
    newRow();
    ADOQuery1->setValue(QStringLiteral("MaintainDate"), app_.clock.now());
    load();
    PageControl1->setCurrentIndex(0);
    box(QStringLiteral("OrderID"))->setFocus();
    return true;
}

void TFMaintain_add_form::reject()
{
    // Whatever was not saved goes: the open row and rows only posted for printing.
    if (ADOQuery1->isEditing())
        ADOQuery1->cancel();
    // This also drops a row left posted in the batch after its apply failed in confirm().
    ADOQuery1->cancelUpdates();
    QDialog::reject();
}
