/*
 * The handset compensation register: the filter panel builds a store search, the grid edits
 * Compensate rows in place, and the buttons save, delete, settle everything matching, print and
 * export. sql_ and params_ hold the last query, so reopen can repeat it after a settle or other
 * change. Typing an IMEI into a row looks up its purchase or sale, chosen by the "side" radio, and
 * fills the row's client, goods, date and cost. Saving, deleting and settling need full rights,
 * and search and settle first store the pending row, stopping if it is refused.
 */
#include "stat_compensate.h"

#include "app_context.h"
#include "compensate.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "keys.h"
#include "money.h"
#include "report_panel.h"
#include "report_sql.h"
#include "tfdata.h"
#include "window_catalog.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace
{

const QString kSaveFailed = QStringLiteral("该信息正被其它表单使用或网络出现故障，不能保存。");

QList<ReportFilterDef> compensateFilters()
{
    // Date ranges start unticked, so they add no condition until the user ticks them.
    const auto days = [](const char *key, const char *caption) {
        return ReportFilterDef{.key = QString::fromLatin1(key),
                               .caption = QString::fromUtf8(caption),
                               .kind = ReportFilterDef::Dates,
                               .tick = ReportFilterDef::Unticked};
    };
    return {
        days("sold", "销售日期："),
        days("checked", "盘点日期："),
        days("settledOn", "补差日期："),
        {.key = QStringLiteral("client"), .caption = QStringLiteral("客户名称："), .kind = ReportFilterDef::Partner},
        {.key = QStringLiteral("goods"), .caption = QStringLiteral("商品名称："), .kind = ReportFilterDef::Goods},
        {.key = QStringLiteral("imei"), .caption = QStringLiteral("IMEI号：")},
        {.key = QStringLiteral("number"), .caption = QStringLiteral("商品编号：")},
        {.key = QStringLiteral("settled"),
         .caption = QStringLiteral("是否已补差："),
         .kind = ReportFilterDef::Radio,
         .options = {QStringLiteral("是"), QStringLiteral("否")}},
        // Where an entered IMEI is looked up; no condition.
        {.key = QStringLiteral("side"),
         .kind = ReportFilterDef::Radio,
         .options = {QStringLiteral("供应商"), QStringLiteral("客户")},
         .checkable = false},
    };
}

// Each unticked filter leaves its field as nullopt, which means no condition on that field.
store::CompensateSearch searchOf(const ReportFilters &f)
{
    store::CompensateSearch s;
    const auto text = [&f](const char *key) -> std::optional<QString> {
        const ReportFilterValue &v = f[QString::fromLatin1(key)];
        return v.ticked ? std::optional<QString>(v.text) : std::nullopt;
    };
    const auto days = [&f](const char *key) -> std::optional<store::CompensateSearch::Days> {
        const ReportFilterValue &v = f[QString::fromLatin1(key)];
        return v.ticked ? std::optional(std::pair(v.from, v.to)) : std::nullopt;
    };
    s.imei = text("imei");
    s.client = text("client");
    s.goodsNumber = text("number");
    s.goodsName = text("goods");
    s.inOutDates = days("sold");
    s.checkDates = days("checked");
    s.compensateDates = days("settledOn");
    // 是 (choice 0) gives true and 否 (choice 1) gives false; a ticked box with no choice (-1)
    // leaves settled unset.
    if (const ReportFilterValue &v = f[QStringLiteral("settled")]; v.ticked && v.choice >= 0)
        s.settled = v.choice == 0;
    return s;
}

} // namespace

TFStat_compensate::TFStat_compensate(AppContext &app, QWidget *parent)
    : ListWindow(app, QStringLiteral("TFStat_compensate"), QStringLiteral("手机补差表"), parent),
      Compensate(new DataSet(&app.data.ADOConnection1, this))
{
    Panel = new ReportPanel(app, compensateFilters(), QStringLiteral("查找"), this);
    addSearchPanel(Panel);
    connect(Panel->runButton, &QPushButton::clicked, this, &TFStat_compensate::search);
    // Delete deletes the row even while typing in a filter box.
    for (QLineEdit *e : Panel->findChildren<QLineEdit *>())
        e->installEventFilter(this);

    Compensate->setObjectName(QStringLiteral("Compensate"));
    store::keepCompensateRows(*Compensate);
    addLineNumbers(*Compensate);
    // A new row starts on today at midnight for both check and compensation dates, with a zero
    // compensation and not settled.
    Compensate->onNewRecord = [this](DataSet &ds) {
        const QDateTime today(this->app().clock.now().date(), QTime(0, 0));
        ds.setValue(QStringLiteral("CheckDate"), today);
        ds.setValue(QStringLiteral("CompensateDate"), today);
        ds.setValue(QStringLiteral("CompensateCost"), QVariant::fromValue(Money()));
        ds.setValue(QStringLiteral("States"), false);
    };
    // The match ignores case, so a field reported as "imei" also triggers the lookup.
    Compensate->onFieldChanged = [this](DataSet &, const QString &field) {
        if (field.compare(QStringLiteral("IMEI"), Qt::CaseInsensitive) == 0)
            imeiEntered();
    };
    // Nothing is listed until 查找: the grid is ready for new rows.
    sql_ = QStringLiteral("SELECT * FROM Compensate WHERE 1=0");
    // The empty query still opens the dataset, so the grid gets its columns and can take new rows
    // before any search.
    requery(*Compensate, sql_, {});
    DBGridEh1 = addGrid(QStringLiteral("DBGridEh1"), Compensate);
    showColumns(*Compensate, DBGridEh1,
                {{QStringLiteral("LineID"), QStringLiteral("行号")},
                 {QStringLiteral("IMEI"), QStringLiteral("IMEI号")},
                 {QStringLiteral("ClientName"), QStringLiteral("补差对象")},
                 {QStringLiteral("MerchandiseID"), QStringLiteral("商品编号")},
                 {QStringLiteral("MerchandiseName"), QStringLiteral("商品名称")},
                 {QStringLiteral("InOutDate"), QStringLiteral("进销日期")},
                 {QStringLiteral("Cost"), QStringLiteral("进销金额")},
                 {QStringLiteral("CheckDate"), QStringLiteral("盘点日期")},
                 {QStringLiteral("CompensateDate"), QStringLiteral("补差日期")},
                 {QStringLiteral("CompensateCost"), QStringLiteral("补差金额")},
                 {QStringLiteral("States"), QStringLiteral("是否补差")}});
    // LineID holds the numbers added by addLineNumbers, so it is not typed in.
    Compensate->field(QStringLiteral("LineID")).readOnly = true;
    for (const char *money : {"Cost", "CompensateCost"})
        Compensate->field(QString::fromLatin1(money)).displayFormat = QStringLiteral("#,###,##0.00");
    DBGridEh1->setFooterVisible(true);
    // The footer totals are refreshed by reopen and after a delete.
    DBGridEh1->setSumFields({QStringLiteral("Cost"), QStringLiteral("CompensateCost")});
    editInGrid(DBGridEh1, {.firstField = QStringLiteral("IMEI"),
                           .saveFailed = kSaveFailed,
                           .deleteFailed = QStringLiteral("删除失败。"),
                           .mayDelete = {},
                           .mayAppend = {},
                           .refusalInforms = true});

    SettleButton = addButton(QStringLiteral("SettleButton"), QStringLiteral("全补"), true, [this] { settleAll(); });
    SaveButton = addButton(QStringLiteral("SaveButton"), QStringLiteral("保存"), true, [this] { save(); });
    DeleteButton = addButton(QStringLiteral("DeleteButton"), QStringLiteral("删除"), true, [this] { removeRow(); });
    ExportButton = addButton(QStringLiteral("ExportButton"), QStringLiteral("导出"), false, [this] { exportRows(); });
    PrintButton = addButton(QStringLiteral("PrintButton"), QStringLiteral("打印"), false, [this] { printList(); });
    keys()->bindCtrl(Qt::Key_F, [this] { search(); });
    keys()->bindCtrl(Qt::Key_P, [this] { printList(); });
    keys()->bindCtrl(Qt::Key_E, [this] { exportRows(); });
    // Ctrl+S and Delete check the button first, so a key never does what a disabled button would
    // refuse.
    keys()->bindCtrl(Qt::Key_S, [this] {
        if (SaveButton->isEnabled())
            save();
    });
    keys()->bindDelete([this] {
        if (DeleteButton->isEnabled())
            removeRow();
    });
    onGridDelete(DBGridEh1, [this] {
        if (DeleteButton->isEnabled())
            removeRow();
    });
}

// A plain Delete in any of the panel's text boxes is consumed, even when the delete button is
// disabled, so the box never removes a character. Delete with a modifier reaches the box as usual.
bool TFStat_compensate::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Delete &&
        static_cast<QKeyEvent *>(e)->modifiers() == Qt::NoModifier && qobject_cast<QLineEdit *>(watched) &&
        Panel->isAncestorOf(static_cast<QWidget *>(watched))) {
        if (DeleteButton->isEnabled())
            removeRow();
        return true;
    }
    return ListWindow::eventFilter(watched, e);
}

void TFStat_compensate::imeiEntered()
{
    // A blank or all-space IMEI does nothing and triggers no lookup.
    const QString imei = Compensate->text(QStringLiteral("IMEI")).trimmed();
    if (imei.isEmpty())
        return;
    // 客户 (choice 1) searches sales; 供应商 or no choice (-1) searches purchases.
    const store::CompensateSide side = Panel->values()[QStringLiteral("side")].choice == 1
                                           ? store::CompensateSide::Customer
                                           : store::CompensateSide::Supplier;
    std::optional<store::CompensateSource> found;
    try {
        // On a database error the message is shown and the row is left as it was.
        found = store::lookUpImei(app().data.ADOConnection1, imei, side);
    } catch (const DbError &e) {
        app().dialogs.error(this, e.message());
        return;
    }
    if (!found) {
        // The row keeps what it holds.
        app().dialogs.say(this, QStringLiteral("该IMEI号没有进销记录。"));
        return;
    }
    // The five looked-up fields overwrite whatever the row held. The IMEI and the row's own dates
    // and amounts stay.
    Compensate->setValue(QStringLiteral("ClientName"), found->clientName);
    Compensate->setValue(QStringLiteral("MerchandiseID"), found->goodsId);
    Compensate->setValue(QStringLiteral("MerchandiseName"), found->goodsName);
    Compensate->setValue(QStringLiteral("InOutDate"), found->inOutDate);
    Compensate->setValue(QStringLiteral("Cost"), found->cost);
}

void TFStat_compensate::reopen()
{
    requery(*Compensate, sql_, params_);
    DBGridEh1->refreshFooter();
}

void TFStat_compensate::search()
{
    if (!saveRow(DBGridEh1))
        return; // the refused row stays, with its values
    // compensateSelect appends its bound values to params_, so the old ones are cleared first;
    // otherwise the last search's values would stay ahead of the new ones.
    params_.clear();
    sql_ = store::compensateSelect(app().data.ADOConnection1.engine(), searchOf(Panel->values()), params_);
    reopen();
    // isActive guards against a failed query, so the "no data" message appears only after a query
    // that ran and returned no rows.
    if (Compensate->isActive() && Compensate->isEmpty())
        app().dialogs.say(this, QStringLiteral("没有符合条件的数据。"));
}

void TFStat_compensate::settleAll()
{
    if (!fullRights() || !saveRow(DBGridEh1))
        return;
    try {
        // The panel is read again here, so the rows settled are those its current filters match,
        // which may differ from the rows the grid shows since the last 查找.
        store::settleCompensations(app().data.ADOConnection1, searchOf(Panel->values()));
    } catch (const DbError &e) {
        app().dialogs.error(this, e.message());
        return;
    }
    // The last search's statement is rerun, so the grid shows the new settled states.
    reopen();
}

void TFStat_compensate::save()
{
    if (!fullRights())
        return;
    // Said only once the row is stored.
    if (saveRow(DBGridEh1))
        app().dialogs.say(this, QStringLiteral("保存成功。"));
}

void TFStat_compensate::removeRow()
{
    if (!fullRights())
        return;
    // Open cell editors are committed first, so a row just started counts as being inserted.
    commitEditors();
    // A row being inserted into an empty list still goes to deleteRow. Only an empty list with no
    // insert under way is refused.
    if (Compensate->state() != DataSet::State::Insert && Compensate->isEmpty()) {
        app().dialogs.message(this, QStringLiteral("没有记录可以删除。"), QStringLiteral("提示框"), MsgIcon::Warning,
                              MsgButtons::Ok);
        return;
    }
    deleteRow(DBGridEh1);
    DBGridEh1->refreshFooter();
}

void TFStat_compensate::printList()
{
    if (Compensate->isActive())
        print(QStringLiteral("sjbc"), *Compensate);
}

void TFStat_compensate::exportRows()
{
    if (Compensate->isActive())
        exportList(*Compensate);
}

void registerCompensateWindow(WindowCatalog &catalog)
{
    // The constructor takes parent, so the catalog can create the window on demand.
    catalog.addWindow(QStringLiteral("手机补差表"), [](AppContext &app, QWidget *parent) -> QWidget * {
        return new TFStat_compensate(app, parent);
    });
}
