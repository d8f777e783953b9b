/*
 * Lists staff by department: picking a department in the side tree requeries the grid with that
 * department's clerks, and the search panel requeries by id, name, sex, department name or duty
 * name. Clerks are edited in the grid or in the staff form; both save through the same DataSet, so
 * every post first passes checkClerk, which can abort it. The grid shows a duty by name but the
 * Clerk row stores AffairID, resolved again whenever AffairName changes. A second window edits the
 * duty names themselves in a grid.
 */
#include "manpower.h"

#include "app_context.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "helpers.h"
#include "keys.h"
#include "record_rules.h"
#include "report_panel.h"
#include "report_sql.h"
#include "tfdata.h"

#include <QComboBox>
#include <QPushButton>

namespace {
// The LEFT JOIN keeps clerks whose AffairID is empty or matches no duty; their AffairName is null.
// There is no WHERE here, so listDepartment and find put their own clause between this and kOrder.
const QString kSelect = QStringLiteral("SELECT CK.*, Af.AffairName FROM Clerk CK LEFT JOIN Affair Af ON CK.AffairID = Af.AffairID");
const QString kOrder = QStringLiteral(" ORDER BY CK.ClerkID");
// Shared by the grid editing, addClerk, editClerk and the staff form, so every failed save of a
// clerk shows the same text.
const QString kSaveFailed = QStringLiteral("网络故障或者该信息正被其它表单使用，不能修改。");

// A department or duty by its name; a name nobody has adds no condition.
ReportFilterDef named(const QString &key, const QString &caption, const QString &column, const QString &fillSql,
                      const QString &idOf)
{
    // The filter is a typed choice, so the user may type any name. Its SQL looks the name up
    // through idOf, which must take a :n parameter. If the lookup finds no row, the QVariant is
    // invalid and the empty string adds no condition. If it finds a DepartID of 0102, the
    // condition is "CK.DepartID = " plus a parameter bound to 0102.
    return {.key = key, .caption = caption, .kind = ReportFilterDef::Choice, .column = column, .fillSql = fillSql,
            .typed = true,
            .sql = [idOf](Database *db, const QString &on, const ReportFilterValue &v, SqlParams &p) {
                // idOf is captured by value because the lambda is kept in the filter definition
                // long after named() returns.
                const QVariant id = db->scalar(idOf, {{QStringLiteral("n"), v.text}});
                return id.isValid() ? on + QStringLiteral(" = ") + p.bind(id) : QString();
            }};
}

// Returns the first column of every row as text, in query order; a query with no rows gives an
// empty list.
QStringList column(Database &db, const QString &sql)
{
    QStringList out;
    const RowSet rs = db.query(sql);
    for (int i = 0; i < rs.size(); ++i)
        out << rs.value(i, 0).toString();
    return out;
}
} // namespace

// The order matters. fillChoices at the end uses both search_ and grid_, and the tree is built
// only after its signals are connected. Lambdas that use tree_ or EditButton run later, after
// those members are set.
TFSetup_manpower::TFSetup_manpower(AppContext &app, QWidget *parent)
    : ListWindow(app, QStringLiteral("TFSetup_manpower"), QStringLiteral("员工资料"), parent)
{
    Clerk = new DataSet(&app.data.ADOConnection1, this);
    Clerk->setObjectName(QStringLiteral("Clerk"));
    Clerk->setUpdateTable(QStringLiteral("Clerk"), {QStringLiteral("ClerkID")});
    addLineNumbers(*Clerk);
    // checkClerk throws AbortError to stop a post, so a refused row is never written.
    Clerk->beforePost = [this](DataSet &ds) { checkClerk(ds); };
    // A new clerk belongs to the department selected in the tree, and the sex starts as 女.
    Clerk->onNewRecord = [this](DataSet &ds) {
        ds.setValue(QStringLiteral("DepartID"), tree_->currentCode());
        ds.setValue(QStringLiteral("Sex"), QStringLiteral("女"));
    };
    // The grid shows the duty by name and stores its number.
    Clerk->onFieldChanged = [](DataSet &ds, const QString &field) {
        if (field != QLatin1String("AffairName"))
            return;
        // The duty name typed or picked in the grid is turned into its AffairID. An unknown name
        // gives an invalid QVariant, so AffairID becomes null and the name is cleared instead of
        // keeping a duty that does not exist.
        const QVariant id = ds.database()->scalar(QStringLiteral("SELECT AffairID FROM Affair WHERE AffairName = :n"),
                                                  {{QStringLiteral("n"), ds.text(QStringLiteral("AffairName"))}});
        ds.setValue(QStringLiteral("AffairID"), id);
        if (!id.isValid())
            ds.setValue(QStringLiteral("AffairName"), QVariant());
    };

    // The tree edits departments in CompanyConstruction, linked by UpDepartID. When a department
    // is deleted, its clerks are found in Clerk by DepartID, so the tree can refuse or warn with
    // the messages given here.
    tree_ = new LevelTree(app,
                          {QStringLiteral("CompanyConstruction"), QStringLiteral("DepartID"), QStringLiteral("DepartName"),
                           QStringLiteral("UpDepartID"), 15, QStringLiteral("部门"), QStringLiteral("部门"),
                           QStringLiteral("部门："), QStringLiteral("部门"), QStringLiteral("部门:"),
                           QStringLiteral("部门类别名称不能相同。"), QStringLiteral("保存失败，请检查。"),
                           QStringLiteral("不能删除部门。"), QStringLiteral("不能修改部门。"),
                           QStringLiteral("删除该部门类别将会把下一级类别和所包含的员工资料一起删除，是否确定删除？"),
                           QStringLiteral("Clerk"), QStringLiteral("DepartID"), true, QStringLiteral("ClerkName"),
                           QStringLiteral("下级部门“%2”中还有员工“%1”，不能删除。")},
                          this);
    tree_->ask = [this](const QString &caption, const QString &label, const QString &text) {
        return MyInputBox(this->app(), this, caption, label, text);
    };
    // The tree may be edited only while EditButton is enabled, so setting rights on the button
    // also covers the tree.
    tree_->canEdit = [this] { return EditButton->isEnabled(); };
    setSide(tree_);
    // Selecting a department re-lists its staff. Editing the tree refills the name lists, because
    // department names feed the search choices.
    connect(tree_, &LevelTree::codeChanged, this, &TFSetup_manpower::listDepartment);
    connect(tree_, &LevelTree::edited, this, &TFSetup_manpower::fillChoices);

    search_ = addListSearch(
        *this,
        {{.key = QStringLiteral("id"), .caption = QStringLiteral("员工代号："), .column = QStringLiteral("CK.ClerkID")},
         {.key = QStringLiteral("name"), .caption = QStringLiteral("员工姓名："), .column = QStringLiteral("CK.ClerkName")},
         {.key = QStringLiteral("sex"), .caption = QStringLiteral("性别："), .kind = ReportFilterDef::Choice,
          .column = QStringLiteral("CK.Sex"), .options = {QStringLiteral("男"), QStringLiteral("女")}},
         named(QStringLiteral("depart"), QStringLiteral("部门："), QStringLiteral("CK.DepartID"),
               QStringLiteral("SELECT DepartName FROM CompanyConstruction ORDER BY DepartID"),
               QStringLiteral("SELECT DepartID FROM CompanyConstruction WHERE DepartName = :n")),
         named(QStringLiteral("duty"), QStringLiteral("职务："), QStringLiteral("CK.AffairID"),
               QStringLiteral("SELECT AffairName FROM Affair ORDER BY AffairID"),
               QStringLiteral("SELECT AffairID FROM Affair WHERE AffairName = :n"))});
    // The typed boxes start empty.
    for (const char *key : {"depart", "duty"})
        search_->filter(QString::fromLatin1(key))->combo->setEditText(QString());
    connect(search_->runButton, &QPushButton::clicked, this, &TFSetup_manpower::find);

    // At first all clerks are listed, not one department's.
    requery(*Clerk, kSelect + kOrder, {});
    grid_ = addGrid(QStringLiteral("DBGridEh1"), Clerk);
    showColumns(*Clerk, grid_,
                {{QStringLiteral("LineID"), QStringLiteral("行号")},
                 {QStringLiteral("ClerkID"), QStringLiteral("员工代号")},
                 {QStringLiteral("ClerkName"), QStringLiteral("员工姓名")},
                 {QStringLiteral("Sex"), QStringLiteral("性别")},
                 {QStringLiteral("Birth"), QStringLiteral("出生年月")},
                 {QStringLiteral("Phone"), QStringLiteral("联系电话")},
                 {QStringLiteral("AffairName"), QStringLiteral("职务")}});
    Clerk->field(QStringLiteral("Birth")).displayFormat = QStringLiteral("yyyy-MM-dd");
    grid_->setPickList(QStringLiteral("Sex"), {QStringLiteral("男"), QStringLiteral("女")});
    // Appending in the grid goes through mayAppend, so no clerk is created without a department.
    editInGrid(grid_, {QStringLiteral("ClerkID"), kSaveFailed, QString(), {}, [this] { return mayAppend(); }});
    // Editing in a cell starts only from the keyboard, which leaves a double-click free to open
    // the form.
    grid_->view()->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    connect(grid_, &DBGrid::cellDoubleClicked, this, [this] { editClerk(); });

    EditButton = addButton(QStringLiteral("EditButton"), QStringLiteral("修改"), true, [this] { editClerk(); });
    DeleteButton = addButton(QStringLiteral("DeleteButton"), QStringLiteral("删除"), true, [this] { deleteClerk(); });
    AddButton = addButton(QStringLiteral("AddButton"), QStringLiteral("增加"), true, [this] { addClerk(); });
    PrintButton = addButton(QStringLiteral("PrintButton"), QStringLiteral("打印"), false,
                            [this] { print(QStringLiteral("Setup_manpower"), *Clerk); });
    ExportButton = addButton(QStringLiteral("ExportButton"), QStringLiteral("导出"), false, [this] { exportList(*Clerk); });
    keys()->bindCtrl(Qt::Key_P, [this] { PrintButton->click(); });
    keys()->bindCtrl(Qt::Key_F, [this] { find(); });
    keys()->bindCtrl(Qt::Key_E, [this] { ExportButton->click(); });
    keys()->bindCtrl(Qt::Key_D, [this] { editClerk(); });
    keys()->bindCtrl(Qt::Key_N, [this] { addClerk(); });
    keys()->bindDelete([this] { deleteClerk(); });

    // Built last, so any codeChanged the build emits already reaches listDepartment.
    tree_->build();
    fillChoices();
}

// Clerk and tree_ are children of this window and are destroyed after this body runs. Clearing the
// callbacks that capture this, and dropping the tree's connections, keeps them from calling into a
// window that is being torn down.
TFSetup_manpower::~TFSetup_manpower()
{
    Clerk->beforePost = nullptr;
    Clerk->onNewRecord = nullptr;
    Clerk->onFieldChanged = nullptr;
    disconnect(tree_, nullptr, this, nullptr);
}

// Duties are offered in AffairID order, the same order as the staff form's list.
void TFSetup_manpower::fillChoices()
{
    Database &db = app().data.ADOConnection1;
    search_->refill();
    const QStringList duties = column(db, QStringLiteral("SELECT AffairName FROM Affair ORDER BY AffairID"));
    grid_->setPickList(QStringLiteral("AffairName"), duties);
}

void TFSetup_manpower::listDepartment(const QString &code)
{
    // The department code is bound as :d, not spliced into the SQL.
    requery(*Clerk, kSelect + QStringLiteral(" WHERE CK.DepartID = :d") + kOrder, {{QStringLiteral("d"), code}});
}

// An empty or blank code means the top level of the tree is selected, where clerks may not be
// added.
bool TFSetup_manpower::mayAppend()
{
    if (!tree_->currentCode().trimmed().isEmpty())
        return true;
    app().dialogs.say(this, QStringLiteral("不能在最高级增加员工资料。"));
    return false;
}

void TFSetup_manpower::checkClerk(DataSet &ds)
{
    // An inserted row has no old id. An edited row passes the ClerkID it had before, so the rule
    // can tell keeping one's own id apart from taking another clerk's.
    const QString oldId = ds.state() == DataSet::State::Insert ? QString() : sqlvalue::toString(ds.oldValue(QStringLiteral("ClerkID")));
    const QString why = store::recordRefusal(app().data.ADOConnection1, store::staffRule(), ds.text(QStringLiteral("ClerkID")),
                                             ds.text(QStringLiteral("ClerkName")), oldId);
    // A non-empty reason is shown, and the AbortError then cancels the post; the staff form
    // catches it and stays open.
    if (!why.isEmpty()) {
        app().dialogs.say(this, why);
        throw AbortError();
    }
}

void TFSetup_manpower::addClerk()
{
    // A pending edit is posted first. If that save fails, or no department is selected, nothing is
    // appended.
    if (!AddButton->isEnabled() || !post(*Clerk, kSaveFailed) || !mayAppend())
        return;
    Clerk->append();
    showDialog();
}

void TFSetup_manpower::editClerk()
{
    if (EditButton->isEnabled())
        editInForm(*Clerk, kSaveFailed, [this] { addClerk(); }, [this] { showDialog(); });
}

void TFSetup_manpower::showDialog()
{
    {
        // The inner block destroys the dialog before the refresh.
        TFSetup_add_manpower dlg(app(), *Clerk, this);
        runForm(*Clerk, dlg);
    }
    // The form stores only AffairID, so the row is reloaded to get the joined AffairName.
    Clerk->refresh(); // the duty's name
}

void TFSetup_manpower::deleteClerk()
{
    if (DeleteButton->isEnabled())
        deleteRow(grid_);
}

void TFSetup_manpower::find()
{
    Database &db = app().data.ADOConnection1;
    SqlParams p(db.engine());
    // filterWhere builds the WHERE clause from all the search definitions and puts the values as
    // bound parameters into p, which requery then receives.
    const QString where = filterWhere(db, search_->defs(), search_->values(), p);
    requery(*Clerk, kSelect + where + kOrder, p.params(), true);
}

// ---- staff form -----------------------------------------------------------------------

TFSetup_add_manpower::TFSetup_add_manpower(AppContext &app, DataSet &staff, QWidget *parent)
    : RecordDialog(staff, QStringLiteral("TFSetup_add_manpower"), QStringLiteral("员工资料"), parent)
{
    // Id and name pairs, so the form shows the duty name but writes AffairID.
    QList<QPair<QVariant, QString>> duties;
    const RowSet rs = app.data.ADOConnection1.query(QStringLiteral("SELECT AffairID, AffairName FROM Affair ORDER BY AffairID"));
    for (int i = 0; i < rs.size(); ++i)
        duties.append({rs.value(i, 0), rs.value(i, 1).toString()});
    addText(QStringLiteral("ClerkID"), QStringLiteral("员工代号："));
    addText(QStringLiteral("ClerkName"), QStringLiteral("员工姓名："));
    addChoice(QStringLiteral("Sex"), QStringLiteral("性别："), {QStringLiteral("男"), QStringLiteral("女")});
    addDate(QStringLiteral("Birth"), QStringLiteral("出生年月："));
    addText(QStringLiteral("Phone"), QStringLiteral("联系电话："));
    addLookup(QStringLiteral("AffairID"), QStringLiteral("职务："), duties);
    addText(QStringLiteral("IDcard"), QStringLiteral("身份证号："));
    addText(QStringLiteral("Address"), QStringLiteral("地址："));
    addText(QStringLiteral("Email"), QStringLiteral("Email："));
    addChoice(QStringLiteral("Antecedents"), QStringLiteral("学历："),
              {QString(), QStringLiteral("初中"), QStringLiteral("中专"), QStringLiteral("高中"), QStringLiteral("大专"),
               QStringLiteral("本科"), QStringLiteral("硕士"), QStringLiteral("博士")});
    addDate(QStringLiteral("EntryDate"), QStringLiteral("入职日期："));
    addText(QStringLiteral("Pass"), QStringLiteral("密码："), true);
    addMemo(QStringLiteral("Remark"), QStringLiteral("备注："));
    // A field rejected by store() is reported to the user, and the form stays open.
    onInvalid = [&app, this](const QString &text) { app.dialogs.say(this, text); };
    onOk = [&app, &staff, this] {
        // store() copies the widgets into the row; if it fails, the form stays open.
        if (!store())
            return;
        try {
            staff.post();
        } catch (const AbortError &) {
            return;
        } catch (const DbError &) {
            app.dialogs.error(this, kSaveFailed);
            return;
        }
        // The form closes only after a successful post.
        accept();
    };
    finish();
}

// ---- duties ---------------------------------------------------------------------------

TFSetup_duty::TFSetup_duty(AppContext &app, QWidget *parent)
    : ListWindow(app, QStringLiteral("TFSetup_duty"), QStringLiteral("职务设置"), parent)
{
    Affair = new DataSet(&app.data.ADOConnection1, this);
    Affair->setObjectName(QStringLiteral("Affair"));
    // The update table has no key columns; the grid below uses AffairName as its key field.
    Affair->setUpdateTable(QStringLiteral("Affair"), {});
    requery(*Affair, QStringLiteral("SELECT * FROM Affair ORDER BY AffairID"), {});
    grid_ = addGrid(QStringLiteral("DBGridEh1"), Affair);
    showColumns(*Affair, grid_, {{QStringLiteral("AffairName"), QStringLiteral("职务")}});
    editInGrid(grid_, {QStringLiteral("AffairName"), QStringLiteral("保存失败，请检查。"), QString(), {}, {}});
    addDeleteAddSaveButtons();
}
