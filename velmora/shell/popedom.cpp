/*
 * Builds the 权限设置 window, which edits rights sets (purename), each set's rights per module
 * (purview, split across five group tabs) and the users that belong to a set (user_info). Moving
 * to another set row calls openRights, which reopens all five rights data sets for that set.
 * Saving a set runs checkSet before the post to reject duplicate names and to record whether the
 * set was created or renamed; afterPost reads that record to add the set's purview rows or to
 * carry the new name into purview and user_info. The 超级用户 set is filtered out of every list and
 * cannot be used as a new name, so it can't be edited or deleted here.
 */
#include "popedom.h"

#include "app_context.h"
#include "dataset.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "guard.h"
#include "keys.h"
#include "tfdata.h"

#include "widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The set name that every query in this window excludes and that checkSet refuses.
const QString kSuper = QStringLiteral("超级用户");

} // namespace

// The p_class values, one per tab and in tab order; the loops below use a fixed count of 5, so
// this list must keep exactly five entries.
const QStringList &TFSystem_popedom::groups()
{
    static const QStringList g{QStringLiteral("设置"), QStringLiteral("物流"), QStringLiteral("钱流"), QStringLiteral("统计"),
                               QStringLiteral("工资")};
    return g;
}

// Lays out the sets, the rights tabs and the users, then opens the data: first the sets, then the
// rights for the current set, then the users and the pick list.
TFSystem_popedom::TFSystem_popedom(AppContext &app, QWidget *parent) : QWidget(parent), app_(app)
{
    setObjectName(QStringLiteral("TFSystem_popedom"));
    setWindowTitle(QStringLiteral("权限设置"));
    Database *db = &app_.data.ADOConnection1;

    // Sets.
    sets_ = new DataSet(db, this);
    sets_->setSql(QStringLiteral("select * from purename where purview_name<>:super ORDER BY purview_name"));
    sets_->setParam(QStringLiteral("super"), kSuper);
    // purview_name is the key used to write back, so a rename changes the key itself; checkSet
    // compares it against the old value.
    sets_->setUpdateTable(QStringLiteral("purename"), {QStringLiteral("purview_name")});
    sets_->beforePost = [this](DataSet &ds) { checkSet(ds); };
    // Runs after a successful post and relies on the setPost_ and renamedFrom_ values that
    // checkSet just set; with SetPost::None it writes nothing.
    sets_->afterPost = [this](DataSet &ds) {
        Database &d = *ds.database();
        const QString name = ds.text(QStringLiteral("purview_name"));
        // A new set gets one purview row per p_module entry, with p_query and p_all both 0, so it
        // starts with no rights at all.
        if (setPost_ == SetPost::Created) {
            d.exec(QStringLiteral("Insert into purview(p_module,p_class,purview_name,p_query,p_all) "
                                  "select module_name,p_class,:name,0,0 From p_module"),
                   {{QStringLiteral("name"), name}});
        } else if (setPost_ == SetPost::Renamed) {
            // Moves both the rights rows and the users from the old name to the new one, so
            // neither is left under a name that no longer exists.
            d.exec(QStringLiteral("Update purview set purview_name=:new where purview_name=:old"),
                   {{QStringLiteral("new"), name}, {QStringLiteral("old"), renamedFrom_}});
            d.exec(QStringLiteral("Update user_info set purview_name=:new where purview_name=:old"),
                   {{QStringLiteral("new"), name}, {QStringLiteral("old"), renamedFrom_}});
        }
    };
    connect(sets_, &DataSet::currentChanged, this, [this] { openRights(); });

    SaveButton = makeButton(this, QStringLiteral("SaveButton"), QStringLiteral("保存"));
    AddButton = makeButton(this, QStringLiteral("AddButton"), QStringLiteral("增加"));
    DeleteButton = makeButton(this, QStringLiteral("DeleteButton"), QStringLiteral("删除"));
    setGrid_ = new DBGrid(this);
    setGrid_->setObjectName(QStringLiteral("DBGridEh1"));
    auto *left = new QWidget(this);
    auto *ll = new QVBoxLayout(left);
    auto *lb = new QHBoxLayout;
    lb->addWidget(SaveButton);
    lb->addWidget(AddButton);
    lb->addWidget(DeleteButton);
    lb->addStretch();
    ll->addLayout(lb);
    ll->addWidget(setGrid_);

    // Rights per group.
    tabs_ = new QTabWidget(this);
    // Each tab holds three radios that set a whole group at once, plus a grid for setting rights
    // per module.
    for (int t = 0; t < 5; ++t) {
        auto *page = new QWidget(tabs_);
        auto *pl = new QVBoxLayout(page);
        auto *radios = new QHBoxLayout;
        noneRadio[t] = new QRadioButton(QStringLiteral("无权限"), page);
        queryRadio[t] = new QRadioButton(QStringLiteral("所有查询权"), page);
        allRadio[t] = new QRadioButton(QStringLiteral("所有全权"), page);
        for (QRadioButton *r : {noneRadio[t], queryRadio[t], allRadio[t]})
            radios->addWidget(r);
        radios->addStretch();
        DialogService &d = app_.dialogs;
        using guard::Failure;
        // The pairs (false,false), (true,false) and (false,true) mean no rights, query only and
        // full rights; the two flags are never both true.
        connect(noneRadio[t], &QRadioButton::clicked, this, guard::slot(d, this, [this, t] { setGroupRights(t, false, false); }, Failure::Save));
        connect(queryRadio[t], &QRadioButton::clicked, this, guard::slot(d, this, [this, t] { setGroupRights(t, true, false); }, Failure::Save));
        connect(allRadio[t], &QRadioButton::clicked, this, guard::slot(d, this, [this, t] { setGroupRights(t, false, true); }, Failure::Save));
        pl->addLayout(radios);
        rights_[t] = new DataSet(db, this);
        // purview_name is left out here; openRights sets it for the current set before each open.
        rights_[t]->setSql(QStringLiteral("select * from purview where purview_name=:purview_name and p_class=:p_class ORDER BY p_module"));
        rights_[t]->setParam(QStringLiteral("p_class"), groups()[t]);
        rights_[t]->setUpdateTable(QStringLiteral("purview"), {QStringLiteral("purview_name"), QStringLiteral("p_module")});
        // Auto-post is on for these grids, and the rights grids are read-only without full rights,
        // as set in setFullRights.
        rights_[t]->setAutoPost(true);
        // For example, ticking p_all on a row that has p_query set clears p_query in the same row.
        rights_[t]->onFieldChanged = [](DataSet &ds, const QString &field) {
            // The two rights of a row are never both set.
            if (field == QLatin1String("p_query") && ds.boolean(QStringLiteral("p_query")))
                ds.setValue(QStringLiteral("p_all"), false);
            else if (field == QLatin1String("p_all") && ds.boolean(QStringLiteral("p_all")))
                ds.setValue(QStringLiteral("p_query"), false);
        };
        rightsGrids_[t] = new DBGrid(page);
        rightsGrids_[t]->setObjectName(QStringLiteral("RightsGrid%1").arg(t));
        pl->addWidget(rightsGrids_[t]);
        tabs_->addTab(page, groups()[t]);
    }

    // Users.
    users_ = new DataSet(db, this);
    // Users of the 超级用户 set are filtered out, so they can't be changed or deleted in this grid.
    users_->setSql(QStringLiteral("SELECT * FROM user_info WHERE (purview_name <> :super) ORDER BY user_number"));
    users_->setParam(QStringLiteral("super"), kSuper);
    users_->setUpdateTable(QStringLiteral("user_info"), {QStringLiteral("user_number")});
    users_->beforePost = [this](DataSet &ds) { checkUser(ds); };
    userGrid_ = new DBGrid(this);
    userGrid_->setObjectName(QStringLiteral("DBGridEh3"));
    AddUserButton = makeButton(this, QStringLiteral("AddUserButton"), QStringLiteral("增加用户"));
    DeleteUserButton = makeButton(this, QStringLiteral("DeleteUserButton"), QStringLiteral("删除用户"));
    SaveUserButton = makeButton(this, QStringLiteral("SaveUserButton"), QStringLiteral("保存用户"));
    auto *bottom = new QWidget(this);
    auto *bl = new QVBoxLayout(bottom);
    auto *bb = new QHBoxLayout;
    bb->addWidget(AddUserButton);
    bb->addWidget(DeleteUserButton);
    bb->addWidget(SaveUserButton);
    bb->addStretch();
    bl->addLayout(bb);
    bl->addWidget(userGrid_);

    auto *right = new QSplitter(Qt::Vertical, this);
    right->addWidget(tabs_);
    right->addWidget(bottom);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(right);
    // The right-hand side, with the rights tabs and the users, takes three times as much of the
    // extra width as the set list.
    split->setStretchFactor(1, 3);
    auto *l = new QHBoxLayout(this);
    l->addWidget(split);

    {
        DialogService &d = app_.dialogs;
        using guard::Failure;
        using guard::slot;
        connect(SaveButton, &QPushButton::clicked, this, slot(d, this, [this] { saveSet(); }, Failure::Save));
        connect(AddButton, &QPushButton::clicked, this, slot(d, this, [this] { addSet(); }));
        connect(DeleteButton, &QPushButton::clicked, this, slot(d, this, [this] { deleteSet(); }, Failure::Delete));
        connect(AddUserButton, &QPushButton::clicked, this, slot(d, this, [this] { addUser(); }));
        connect(DeleteUserButton, &QPushButton::clicked, this, slot(d, this, [this] { deleteUser(); }, Failure::Delete));
        connect(SaveUserButton, &QPushButton::clicked, this, slot(d, this, [this] { saveUser(); }, Failure::Save));
        // Ctrl+S and Ctrl+N act on the sets only; the user grid has just its buttons.
        auto *keys = FormKeys::install(this, FormKeys::EnterMoves | FormKeys::EscCloses);
        keys->bindCtrl(Qt::Key_S, slot(d, this, [this] { saveSet(); }, Failure::Save));
        keys->bindCtrl(Qt::Key_N, slot(d, this, [this] { addSet(); }));
        // The Delete key removes a set only when the set grid has focus, so pressing Delete in the
        // other grids does not delete a set.
        keys->bindDelete(slot(d, this, [this] {
            if (setGrid_->view()->hasFocus())
                deleteSet();
        }, Failure::Delete));
    }
    connect(setGrid_->view(), &GridView::endReached, this, [] {});

    // On show: pick list, sets, their rights, users.
    sets_->open();
    // Field labels can only be set once the open has created the fields.
    sets_->field(QStringLiteral("purview_name")).displayLabel = QStringLiteral("权限名称");
    setGrid_->setDataSet(sets_);
    // openRights runs inside the loop, before every grid has its data set; its null checks on the
    // grids and their models cover that.
    for (int t = 0; t < 5; ++t) {
        openRights();
        rightsGrids_[t]->setDataSet(rights_[t]);
        rightsGrids_[t]->model()->setBoolsAsChecks(true);
    }
    users_->open();
    const struct {
        const char *field, *label;
    } userLabels[] = {{"user_number", "用户编号"}, {"user_name", "用户名称"}, {"purview_name", "权限名称"}, {"user_pass", "用户密码"}};
    // The labels are UTF-8 literals, so they are read with fromUtf8 while the field names use
    // fromLatin1.
    for (const auto &f : userLabels)
        users_->field(QString::fromLatin1(f.field)).displayLabel = QString::fromUtf8(f.label);
    userGrid_->setDataSet(users_);
    userGrid_->setTextWidth(QStringLiteral("user_pass"), 8); // as at login
    // The purview_name column of the user grid offers the current set names except the 超级用户 set.
    refillPickList();
}

// Also disconnects currentChanged, so that no change of row during teardown calls openRights on
// grids that are being destroyed.
TFSystem_popedom::~TFSystem_popedom()
{
    // Hooks capture this window; the data sets outlive nothing but must not call back.
    sets_->beforePost = nullptr;
    sets_->afterPost = nullptr;
    users_->beforePost = nullptr;
    disconnect(sets_, nullptr, this, nullptr);
}

void TFSystem_popedom::openRights()
{
    // With no current row (recNo below 0) the name is empty, and each tab opens with no rows.
    const QString set = sets_->recNo() >= 0 ? sets_->text(QStringLiteral("purview_name")) : QString();
    for (int t = 0; t < 5; ++t) {
        rights_[t]->setParam(QStringLiteral("purview_name"), set);
        rights_[t]->open();
        // Labels and visibility are set only when the open has returned the purview fields;
        // p_module is read-only because the rows come from p_module and are not typed in.
        if (rights_[t]->hasField(QStringLiteral("p_module"))) {
            rights_[t]->field(QStringLiteral("p_module")).displayLabel = QStringLiteral("功能名");
            rights_[t]->field(QStringLiteral("p_module")).readOnly = true;
            rights_[t]->field(QStringLiteral("p_query")).displayLabel = QStringLiteral("查询");
            rights_[t]->field(QStringLiteral("p_all")).displayLabel = QStringLiteral("全权");
            rights_[t]->field(QStringLiteral("purview_name")).visible = false;
            rights_[t]->field(QStringLiteral("p_class")).visible = false;
        }
    }
    for (int t = 0; t < 5; ++t)
        if (rightsGrids_[t] && rightsGrids_[t]->model())
            rightsGrids_[t]->model()->rebuild();
}

void TFSystem_popedom::refillPickList()
{
    // Reads straight from purename, so names saved a moment ago are included.
    const RowSet rs = app_.data.ADOConnection1.query(QStringLiteral("select purview_name from purename where purview_name<>:s ORDER BY purview_name"),
                                                     {{QStringLiteral("s"), kSuper}});
    QStringList names;
    for (int i = 0; i < rs.size(); ++i)
        names << rs.value(i, 0).toString();
    userGrid_->setPickList(QStringLiteral("purview_name"), names);
}

// Enables or disables every button, every rights tab and every grid edit together, so the window
// becomes view-only when full is false.
void TFSystem_popedom::setFullRights(bool full)
{
    for (QPushButton *b : {SaveButton, AddButton, DeleteButton, AddUserButton, DeleteUserButton, SaveUserButton})
        b->setEnabled(full);
    for (int t = 0; t < 5; ++t) {
        tabs_->widget(t)->setEnabled(full);
        rightsGrids_[t]->setReadOnly(!full);
    }
    setGrid_->setReadOnly(!full);
    userGrid_->setReadOnly(!full);
}

// ---- sets ---------------------------------------------------------------------------

void TFSystem_popedom::checkSet(DataSet &ds)
{
    // Resets the record of what the last post did before checking, so a rejected post leaves
    // setPost_ at None and afterPost writes nothing.
    const QString name = ds.text(QStringLiteral("purview_name"));
    renamedFrom_.clear();
    setPost_ = SetPost::None;
    // In Edit state with an unchanged name nothing else is checked; for example, saving "A" as "A"
    // returns here with SetPost::None.
    if (ds.state() == DataSet::State::Edit) {
        const QString old = sqlvalue::toString(ds.oldValue(QStringLiteral("purview_name")));
        if (old == name)
            return;
        renamedFrom_ = old;
    }
    // For a new name or a rename, any existing row with that name, or the 超级用户 name, stops the
    // post by throwing AbortError, which saveSet catches.
    const int exists = int(sqlvalue::toInt(ds.database()->scalar(QStringLiteral("select count(*) from purename where purview_name=:n"),
                                                                  {{QStringLiteral("n"), name}})));
    if (exists > 0 || name == kSuper) {
        renamedFrom_.clear();
        app_.dialogs.say(this, QStringLiteral("权限名称不能相同。"));
        throw AbortError();
    }
    // For example, renaming "A" to "B" when no "B" exists leaves renamedFrom_ as "A" and gives
    // SetPost::Renamed; a new row gives SetPost::Created.
    setPost_ = renamedFrom_.isEmpty() ? SetPost::Created : SetPost::Renamed;
}

void TFSystem_popedom::addSet()
{
    // Refreshes the pick list as well, so the user grid's choices come from the saved sets.
    sets_->append();
    refillPickList();
    setGrid_->focusField(QStringLiteral("purview_name"));
}

void TFSystem_popedom::saveSet()
{
    // An edited row whose name is blank or only spaces is cancelled, not posted.
    if (sets_->isEditing() && sets_->text(QStringLiteral("purview_name")).trimmed().isEmpty()) {
        sets_->cancel();
        return;
    }
    try {
        // AbortError means checkSet has already shown its message; DbError means the database
        // refused the write.
        sets_->post();
    } catch (const AbortError &) {
        return;
    } catch (const DbError &) {
        app_.dialogs.error(this, QStringLiteral("该信息正被其它表单使用或网络出现故障，不能保存。"));
        return;
    }
    // After a create or rename, reloads the rights, the pick list and the users so that they show
    // the new name.
    openRights();
    refillPickList();
    users_->refresh();
    app_.dialogs.inform(this, QStringLiteral("权限名称保存成功。"));
}

void TFSystem_popedom::deleteSet()
{
    // An unsaved new row is just dropped, with no confirm and no database work.
    if (sets_->isEditing() && sets_->state() == DataSet::State::Insert) {
        sets_->cancel();
        return;
    }
    if (sets_->isEmpty()) {
        app_.dialogs.warn(this, QStringLiteral("没有记录可以删除。"));
        return;
    }
    if (!app_.dialogs.confirm(this, QStringLiteral("是否确定删除？")))
        return;
    Database &d = app_.data.ADOConnection1;
    const QString name = sets_->text(QStringLiteral("purview_name"));
    try {
        // Rights rows, the set's users and the set row are deleted in a single transaction; commit
        // is reached only if all three succeed.
        Transaction tx(d);
        d.exec(QStringLiteral("Delete From purview where purview_name=:n"), {{QStringLiteral("n"), name}});
        // Deleting a set also deletes every user assigned to it.
        d.exec(QStringLiteral("Delete FROM user_info WHERE purview_name=:n"), {{QStringLiteral("n"), name}});
        sets_->remove();
        tx.commit();
    } catch (const DbError &) {
        app_.dialogs.error(this, QStringLiteral("网络故障或者该信息正被其它表单使用，不能删除。"));
        // After a failure, re-reads the sets so the grid matches what the database holds.
        sets_->refresh();
    }
    users_->refresh();
    openRights();
    refillPickList();
}

void TFSystem_popedom::setGroupRights(int tab, bool query, bool all)
{
    // With no set to apply to, clicking a radio does nothing.
    if (sets_->isEmpty())
        return;
    // Writes straight to the database for every module of this group, then refreshes only that
    // tab's data set.
    app_.data.ADOConnection1.exec(QStringLiteral("update purview set p_query=:q,p_all=:a where (purview_name=:n) and (p_class=:c)"),
                                  {{QStringLiteral("q"), query},
                                   {QStringLiteral("a"), all},
                                   {QStringLiteral("n"), sets_->text(QStringLiteral("purview_name"))},
                                   {QStringLiteral("c"), groups()[tab]}});
    rights_[tab]->refresh();
}

// ---- users ----------------------------------------------------------------------------

void TFSystem_popedom::checkUser(DataSet &ds)
{
    // An empty user name stops the post; an empty user number is not checked here.
    if (ds.text(QStringLiteral("user_name")).isEmpty()) {
        app_.dialogs.warn(this, QStringLiteral("用户名称不能为空。"));
        throw AbortError();
    }
    const QString number = ds.text(QStringLiteral("user_number"));
    const bool isNew = ds.state() == DataSet::State::Insert;
    // Uniqueness is checked only for a new row or a changed number; for example, changing 003 to
    // 005 while 005 exists counts 1 and the post is aborted.
    if (isNew || number != sqlvalue::toString(ds.oldValue(QStringLiteral("user_number")))) {
        const int used = int(sqlvalue::toInt(ds.database()->scalar(QStringLiteral("Select count(*) From user_info where user_number=:n"),
                                                                    {{QStringLiteral("n"), number}})));
        if (used > 0) {
            app_.dialogs.say(this, QStringLiteral("用户编号不能相同。"));
            throw AbortError();
        }
    }
}

void TFSystem_popedom::addUser()
{
    users_->append();
    userGrid_->focusField(QStringLiteral("user_number"));
}

void TFSystem_popedom::deleteUser()
{
    // An unsaved new user row is dropped without asking.
    if (users_->state() == DataSet::State::Insert) {
        users_->cancel();
        return;
    }
    if (users_->isEmpty()) {
        app_.dialogs.warn(this, QStringLiteral("没有记录可以删除。"));
        return;
    }
    if (!app_.dialogs.confirm(this, QStringLiteral("是否确定删除？")))
        return;
    try {
        users_->remove();
    } catch (const DbError &) {
        app_.dialogs.error(this, QStringLiteral("网络故障或者该信息正被其它表单使用，不能删除。"));
    }
}

void TFSystem_popedom::saveUser()
{
    // A new row left with neither a number nor a name is dropped; the success message is still
    // shown.
    if (users_->state() == DataSet::State::Insert && users_->text(QStringLiteral("user_number")).isEmpty() &&
        users_->text(QStringLiteral("user_name")).isEmpty()) {
        users_->cancel();
    } else if (users_->isEditing()) {
        try {
            users_->post();
        } catch (const AbortError &) {
            return;
        } catch (const DbError &) {
            app_.dialogs.error(this, QStringLiteral("该信息正被其它表单使用或网络出现故障，不能保存。"));
            return;
        }
    }
    // Also reached when nothing was being edited, in which case no post is made.
    app_.dialogs.inform(this, QStringLiteral("保存成功。"));
}
