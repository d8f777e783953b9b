/*
 * Runs the wage-sheet window over rows of Temp_Wage that carry this window's key_. The constructor
 * binds the dataset to that table, so typed items post back by RecordID. Every action that
 * rewrites the rows on the server (compute, open, find) ends in reload, which requeries by the key
 * and reshapes the grid from the item definitions. saved_ is cleared by each post, computation or
 * removal and set only by a successful save. closeEvent asks to save while it is false and drops
 * the keyed rows once the close stands. year_ and month_ start at the clock's month and are
 * replaced by compute and openMonth, deciding the month save archives.
 */
#include "pay_list_window.h"

#include "app_context.h"
#include "dataset.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "guard.h"
#include "keys.h"
#include "pay_account_dialog.h"
#include "print_grid.h"
#include "report_panel.h"
#include "tfdata.h"
#include "wage_sheet.h"
#include "wait_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>

namespace {

// The sheet's rows with the department and duty by name, the items in the
// order the grid shows them (so an export reads alike).
QString sheetSelect()
{
    // Emits Wage10 to Wage20 first, then Wage01 to Wage09; arg with width 2 and fill '0' turns 1
    // into Wage01, matching the zero-padded column names.
    QStringList items;
    for (int n : {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 1, 2, 3, 4, 5, 6, 7, 8, 9})
        items << QStringLiteral("T.Wage%1").arg(n, 2, 10, QLatin1Char('0'));
    // The joins are LEFT, so a row whose department or duty has no match still shows with an empty
    // name; the single :k parameter limits the rows to this window's key.
    return QStringLiteral("SELECT T.RecordID, T.ClerkID, T.ClerkName, T.DepartID, CC.DepartName, T.AffairID, "
                          "Af.AffairName, T.PutCostYear, T.PutCostMonth, T.BeginDate, T.EndDate, %1, "
                          "T.PracticalWage FROM Temp_Wage T "
                          "LEFT JOIN CompanyConstruction CC ON CC.DepartID = T.DepartID "
                          "LEFT JOIN Affair Af ON Af.AffairID = T.AffairID "
                          "WHERE T.SessionKey = :k ORDER BY T.RecordID")
        .arg(items.join(QStringLiteral(", ")));
}

// The sheet's fixed columns; read-only, the items follow.
const QList<QPair<QString, QString>> kFixed{{QStringLiteral("LineID"), QStringLiteral("行号")},
                                            {QStringLiteral("ClerkID"), QStringLiteral("员工代号")},
                                            {QStringLiteral("ClerkName"), QStringLiteral("员工姓名")},
                                            {QStringLiteral("DepartName"), QStringLiteral("部门")},
                                            {QStringLiteral("AffairName"), QStringLiteral("职务")}};

} // namespace

// key_ comes from wages::NewSheetKey before any statement runs, since every later query and save
// selects by it; year and month default to today's.
TFPay_list::TFPay_list(AppContext &app, QWidget *parent)
    : ListWindow(app, QStringLiteral("TFPay_list"), QStringLiteral("工资表"), parent),
      Temp_Wage(new DataSet(&app.data.ADOConnection1, this)), key_(wages::NewSheetKey()),
      year_(app.clock.now().date().year()), month_(app.clock.now().date().month())
{
    Temp_Wage->setObjectName(QStringLiteral("Temp_Wage"));
    // A typed item goes to the sheet at once, by its row's key.
    QStringList items;
    for (int n = 1; n <= 20; ++n)
        items << QStringLiteral("Wage%1").arg(n, 2, 10, QLatin1Char('0'));
    Temp_Wage->setUpdateTable(QStringLiteral("Temp_Wage"), {QStringLiteral("RecordID")}, items);
    Temp_Wage->setAutoPost(true);
    // Every posted cell marks the sheet unsaved, which is what makes closeEvent ask before
    // closing.
    Temp_Wage->afterPost = [this](DataSet &) { saved_ = false; };
    addLineNumbers(*Temp_Wage);

    // The archive reads the values itself (wages::FindArchived).
    search_ = addListSearch(
        *this, {{.key = QStringLiteral("clerkId"), .caption = QStringLiteral("员工代号：")},
                {.key = QStringLiteral("clerkName"), .caption = QStringLiteral("员工姓名：")},
                {.key = QStringLiteral("department"), .caption = QStringLiteral("部门："), .kind = ReportFilterDef::Choice,
                 .fillSql = QStringLiteral("SELECT DepartName FROM CompanyConstruction ORDER BY DepartID")},
                {.key = QStringLiteral("duty"), .caption = QStringLiteral("职务："), .kind = ReportFilterDef::Choice,
                 .fillSql = QStringLiteral("SELECT AffairName FROM Affair ORDER BY AffairID")}});
    connect(search_->runButton, &QPushButton::clicked, this, [this] { find(); });

    grid_ = addGrid(QStringLiteral("DBGridEh1"), Temp_Wage);
    grid_->view()->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid_->setFooterVisible(true);

    // Each button's action runs inside guard::run with the app's dialog service; save is wrapped
    // separately because its bool return does not fit the void() member pointer guarded takes.
    const auto guarded = [this](void (TFPay_list::*action)()) {
        return [this, action] { guard::run(this->app().dialogs, this, [&] { (this->*action)(); }); };
    };
    PrintButton = addButton(QStringLiteral("PrintButton"), QStringLiteral("打印"), false, guarded(&TFPay_list::printSheet));
    DeleteButton = addButton(QStringLiteral("DeleteButton"), QStringLiteral("删除"), true, guarded(&TFPay_list::removeRow));
    ComputeButton = addButton(QStringLiteral("ComputeButton"), QStringLiteral("生成/计算"), true, guarded(&TFPay_list::compute));
    OpenButton = addButton(QStringLiteral("OpenButton"), QStringLiteral("打开"), false, guarded(&TFPay_list::openMonth));
    SaveButton = addButton(QStringLiteral("SaveButton"), QStringLiteral("保存"), true,
                           [this] { guard::run(this->app().dialogs, this, [this] { save(); }); });
    ExportButton = addButton(QStringLiteral("ExportButton"), QStringLiteral("导出"), false,
                             [this] { exportList(*Temp_Wage); });

    // The keys press the buttons, which do nothing while disabled.
    keys()->bindCtrl(Qt::Key_P, [this] { PrintButton->click(); });
    keys()->bindCtrl(Qt::Key_S, [this] { SaveButton->click(); });
    keys()->bindCtrl(Qt::Key_E, [this] { ExportButton->click(); });
    keys()->bindCtrl(Qt::Key_F, [this] { search_->runButton->click(); });
    keys()->bindDelete([this] { DeleteButton->click(); });
    // Enter on the department moves on, the grid's cursor to the clerk's code.
    QComboBox *department = search_->filter(u"department")->combo;
    keys()->bindEnter(department, [this, department] {
        const QModelIndex cur = grid_->view()->currentIndex();
        // With no valid current index row 0 is used; on an empty sheet index() yields an invalid
        // index, so nothing is selected.
        grid_->view()->setCurrentIndex(grid_->model()->index(cur.isValid() ? cur.row() : 0, 1));
        // The walk follows the focus chain until it comes back to the combo, skipping widgets
        // outside this window, hidden, disabled or not reachable by Tab; if none qualifies, focus
        // stays where it is.
        for (QWidget *next = department->nextInFocusChain(); next && next != department; next = next->nextInFocusChain())
            if (isAncestorOf(next) && next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) {
                next->setFocus(Qt::TabFocusReason);
                break;
            }
    });

    // A sheet left by this window cannot exist yet; the rule holds all the same.
    dropSheet();
    // dropSheet runs before the first reload, so reload starts from no rows under key_ and the
    // grid opens with its columns shaped.
    reload();
}

TFPay_list::~TFPay_list()
{
    // A destructor must not throw, so a failure while dropping is swallowed; an accepted close has
    // normally dropped the rows already.
    try {
        dropSheet();
    } catch (...) {
        // a lost connection: the rows are this window's alone and harm nobody
    }
}

void TFPay_list::dropSheet() { wages::DropSheet(app().data.ADOConnection1, key_); }

void TFPay_list::reload()
{
    // shape runs after every requery, so labels, formats and sums follow the item definitions as
    // they stand at that moment.
    requery(*Temp_Wage, sheetSelect(), {{QStringLiteral("k"), key_}});
    shape();
}

void TFPay_list::shape()
{
    // WageColumns is read on each reload, so a renamed or hidden item shows next time. Only items
    // with shown set get a label, a width and a footer sum; every item, shown or not, gets the
    // money format.
    const QList<wages::WageColumn> items = wages::WageColumns(app().data.ADOConnection1);
    QList<QPair<QString, QString>> labels = kFixed;
    QStringList shown;
    for (const wages::WageColumn &c : items)
        if (c.shown) {
            labels.append({c.id, c.name});
            shown << c.id;
        }
    for (const auto &fixed : kFixed)
        Temp_Wage->field(fixed.first).readOnly = true;
    for (const wages::WageColumn &c : items)
        Temp_Wage->field(c.id).displayFormat = QStringLiteral("#,###.00");
    showColumns(*Temp_Wage, grid_, labels);
    for (const QString &id : shown)
        grid_->setColumnWidth(grid_->model()->columnOfField(id), 85);
    grid_->setSumFields(shown);
    grid_->refreshFooter();
}

void TFPay_list::compute()
{
    // Without full rights the call returns silently, as removeRow and save also do.
    if (!fullRights())
        return;
    commitEditors();
    TFPay_account period(TFPay_account::Purpose::Compute, app().clock.now().date(), this);
    if (app().dialogs.exec(&period) != QDialog::Accepted)
        return;
    const wages::SheetMonth chosen = period.chosen();
    Database &db = app().data.ADOConnection1;
    // The archive stays until 保存 replaces it: leaving unsaved loses nothing.
    if (wages::MonthArchived(db, chosen.year, chosen.month) &&
        app().dialogs.message(this, QStringLiteral("本月已经有数据，是否确定覆盖？"), QStringLiteral("提示："),
                              MsgIcon::Error, MsgButtons::YesNo) != Answer::Ok)
        return;

    wages::SheetComputation done;
    {
        // wait lives in its own block, so the progress dialog is gone before the error or success
        // message appears.
        TFwait wait(this);
        wait.show();
        wait.setProgress(10);
        try {
            // Progress starts at 10 and grows by 5 per row count reported; a report of 6 rows
            // gives 40.
            done = wages::ComputeSheet(db, key_, chosen, [&wait](int rows) { wait.setProgress(10 + 5 * rows); });
        } catch (const DbError &) {
            done.ok = false; // the transaction undid it all
        }
        wait.finish();
    }
    if (!done.ok) {
        app().dialogs.error(this, QStringLiteral("工资表计算错误，请检查计算公式是否正确。"));
        return;
    }
    // The month is adopted only after a successful computation, so a failed run leaves save
    // archiving the previous month.
    year_ = chosen.year;
    month_ = chosen.month;
    saved_ = false;
    reload();
    app().dialogs.inform(this, QStringLiteral("生成/计算完成。"));
}

void TFPay_list::openMonth()
{
    commitEditors();
    TFPay_account period(TFPay_account::Purpose::Open, app().clock.now().date(), this);
    if (app().dialogs.exec(&period) != QDialog::Accepted)
        return;
    const wages::SheetMonth chosen = period.chosen();
    // The month is adopted before the archive is read, and the grid reloads whether or not that
    // read succeeded.
    year_ = chosen.year;
    month_ = chosen.month;
    try {
        wages::OpenArchivedMonth(app().data.ADOConnection1, key_, chosen.year, chosen.month);
    } catch (const DbError &e) {
        app().dialogs.error(this, e.message());
    }
    reload();
}

void TFPay_list::find()
{
    commitEditors();
    wages::SheetSearch s;
    const ReportFilters values = search_->values();
    // A filter yields its text only when its box is ticked; an unticked filter becomes nullopt and
    // is left out of the search even if text was typed.
    const auto ticked = [&values](QStringView key) {
        return values[key].ticked ? std::optional(values[key].text) : std::nullopt;
    };
    s.clerkId = ticked(u"clerkId");
    s.clerkName = ticked(u"clerkName");
    s.department = ticked(u"department");
    s.duty = ticked(u"duty");
    try {
        wages::FindArchived(app().data.ADOConnection1, key_, s);
    } catch (const DbError &e) {
        app().dialogs.error(this, e.message());
    }
    reload();
    // A failed FindArchived is reported and the reload still runs, so the notice below can follow
    // the error message.
    if (Temp_Wage->isEmpty())
        app().dialogs.message(this, QStringLiteral("没有符合条件的记录。"), DialogService::caption(),
                              MsgIcon::Information, MsgButtons::Ok);
}

void TFPay_list::removeRow()
{
    if (!fullRights() || Temp_Wage->isEmpty())
        return;
    // Only a true return marks the sheet unsaved and reloads it; reloading renumbers the lines and
    // recomputes the footer sums.
    if (removeCurrent(*Temp_Wage, QString())) {
        saved_ = false;
        reload(); // line numbers and sums again
    }
}

bool TFPay_list::save()
{
    if (!fullRights())
        return false;
    commitEditors();
    wages::SheetSave r;
    try {
        // SaveSheet archives the rows under key_ as year_ and month_; a database error ends in a
        // message and false, leaving saved_ unchanged.
        r = wages::SaveSheet(app().data.ADOConnection1, key_, year_, month_);
    } catch (const DbError &) {
        app().dialogs.error(this, QStringLiteral("保存失败。"));
        return false;
    }
    // Empty and ClerkTwice refuse with a warning; only Saved sets saved_ and returns true, the
    // value closeEvent relies on.
    switch (r) {
    case wages::SheetSave::Empty:
        app().dialogs.warn(this, QStringLiteral("没有数据。"));
        return false;
    case wages::SheetSave::ClerkTwice:
        app().dialogs.warn(this, QStringLiteral("工资表中有重复的员工，不能保存。"));
        return false;
    case wages::SheetSave::Saved:
        break;
    }
    saved_ = true;
    app().dialogs.inform(this, QStringLiteral("保存成功。"));
    return true;
}

void TFPay_list::printSheet() { PrintGrid(app(), this, *grid_, QStringLiteral("工资表")); }

void TFPay_list::closeEvent(QCloseEvent *e)
{
    commitEditors();
    // No closes without saving; Yes runs save under guard, and unless it returns true the window
    // stays open.
    if (!saved_ && app().dialogs.message(this, QStringLiteral("本月工资没有保存，是否确定保存？"),
                                         DialogService::caption(), MsgIcon::Question,
                                         MsgButtons::YesNo) == Answer::Ok) {
        bool stored = false;
        guard::run(app().dialogs, this, [&] { stored = save(); });
        if (!stored) {
            e->ignore(); // the sheet stays to be put right
            return;
        }
    }
    // The base class may still refuse the close; rows are dropped only once the event ends
    // accepted, so a window that stays open keeps its sheet.
    ListWindow::closeEvent(e);
    if (e->isAccepted())
        guard::run(app().dialogs, this, [this] { dropSheet(); });
}
