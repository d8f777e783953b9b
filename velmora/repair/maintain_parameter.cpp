/*
 * Edits five phrase lists, each a single column of its own table, in grids of a ListWindow, and
 * keeps every phrase unique and trimmed. For each kLists entry the constructor builds a DataSet, a
 * beforePost hook and an editable grid. add, remove and save act on the list whose grid has the
 * focus, and only with full rights. Buttons and keys run through guard::slot. save checks every
 * list first and then posts all edited rows in one transaction. When a post fails, it reads again
 * the lists it had already posted and puts the typed values back into editing.
 */
#include "maintain_parameter.h"

#include "app_context.h"
#include "dataset.h"
#include "dbgrid.h"
#include "dialogs.h"
#include "guard.h"
#include "keys.h"
#include "tfdata.h"

#include <QBoxLayout>
#include <QLabel>

namespace {

// Holds the table, the column, the heading (also used to build the duplicate message) and the
// width given to the grid's only column.
struct ListDef {
    const char *table, *column, *heading;
    int width;
};

// The order is used by index: entry 3, 维修方式, is the grid that gets the note below it.
const ListDef kLists[TFMaintain_parameter::ListCount] = {
    {"WGSM", "WGSM", "外观说明", 73}, {"sjfj", "SJFJ", "手机附件", 73},       {"gzxx", "GZXX", "故障现象", 120},
    {"wxfs", "WXFS", "维修方式", 107}, {"KHFWWD", "KHFWWD", "客户服务网点", 250},
};

// The box layout that holds w directly, searched from root down.
QBoxLayout *layoutHolding(QLayout *root, QWidget *w)
{
    // The recursion only enters nested layouts. Items that are widgets or spacers return a null
    // layout(), and this check absorbs them. A holder that is not a box layout yields null.
    if (!root)
        return nullptr;
    if (root->indexOf(w) >= 0)
        return qobject_cast<QBoxLayout *>(root);
    for (int i = 0; i < root->count(); ++i)
        if (QBoxLayout *found = layoutHolding(root->itemAt(i)->layout(), w))
            return found;
    return nullptr;
}

QString phrase(const DataSet &ds, const QString &column) { return ds.text(column).trimmed(); }

} // namespace

TFMaintain_parameter::TFMaintain_parameter(AppContext &app, QWidget *parent)
    : ListWindow(app, QStringLiteral("TFMaintain_parameter"), QStringLiteral("维修单参数设置"), parent)
{
    for (int i = 0; i < ListCount; ++i) {
        PhraseList &l = lists_[i];
        l.table = QString::fromLatin1(kLists[i].table);
        l.column = QString::fromLatin1(kLists[i].column);
        // Builds the list's duplicate message, for example 外观说明不能相同。
        l.duplicate = QString::fromUtf8(kLists[i].heading) + QStringLiteral("不能相同。");
        l.ds = new DataSet(&app.data.ADOConnection1, this);
        l.ds->setObjectName(l.table);
        l.ds->setUpdateTable(l.table, {l.column});
        // Phrases are stored trimmed; a row left blank is dropped (a new one)
        // or goes back to what it held, never stored empty.
        l.ds->beforePost = [this, i](DataSet &ds) {
            const PhraseList &l = lists_[i];
            const QString p = phrase(ds, l.column);
            // A blank row is cancelled before the abort. A new blank row disappears, and an edited
            // blank row goes back to its stored text.
            if (p.isEmpty()) {
                ds.cancel();
                throw AbortError();
            }
            // Trimmed text is written back only when it differs, so "  返厂 " is stored as "返厂".
            if (ds.text(l.column) != p)
                ds.setValue(l.column, p);
            if (!phraseFree(l))
                throw AbortError();
        };
        // The list is loaded before its grid is created, so the grid opens with data.
        reopen(l);
        l.grid = addGrid(QStringLiteral("DBGridEh%1").arg(i + 1), l.ds);
        showColumns(*l.ds, l.grid, {{l.column, QString::fromUtf8(kLists[i].heading)}});
        l.grid->view()->setColumnWidth(0, kLists[i].width);
        editInGrid(l.grid, {l.column, l.duplicate, QString(), {}, {}, true});
    }
    // The note about the list's first entry sits under the 维修方式 grid.
    if (QBoxLayout *row = layoutHolding(layout(), lists_[3].grid)) {
        const int at = row->indexOf(lists_[3].grid);
        row->removeWidget(lists_[3].grid);
        auto *column = new QVBoxLayout;
        column->addWidget(lists_[3].grid, 1);
        auto *note = new QLabel(QStringLiteral("系统自动默认一个“维修方式确认”，即：\n“返厂维修”，如果维修单中选择有此方式，"), this);
        note->setObjectName(QStringLiteral("Label1"));
        note->setWordWrap(true);
        column->addWidget(note);
        row->insertLayout(at, column, 1);
    }
    // The phrase checks read the server: a failure is told and the typed rows stay.
    const auto guarded = [this](std::function<void()> work) { return guard::slot(this->app().dialogs, this, std::move(work)); };
    DeleteButton = addButton(QStringLiteral("DeleteButton"), QStringLiteral("删除"), true, guarded([this] { remove(); }));
    AddButton = addButton(QStringLiteral("AddButton"), QStringLiteral("增加"), true, guarded([this] { add(); }));
    SaveButton = addButton(QStringLiteral("SaveButton"), QStringLiteral("保存"), true, guarded([this] { save(); }));
    keys()->bindCtrl(Qt::Key_S, guarded([this] { save(); }));
    keys()->bindCtrl(Qt::Key_N, guarded([this] { add(); }));
    keys()->bindDelete(guarded([this] { remove(); }));
    for (PhraseList &l : lists_)
        onGridDelete(l.grid, guarded([this] { remove(); }));
}

// The DataSets are children of this window and outlive this body. Clearing the hooks stops any
// post made while they are destroyed from reading lists_ through this.
TFMaintain_parameter::~TFMaintain_parameter()
{
    for (PhraseList &l : lists_)
        l.ds->beforePost = nullptr;
}

void TFMaintain_parameter::reopen(PhraseList &l)
{
    requery(*l.ds, QStringLiteral("SELECT * FROM %1").arg(l.table), {});
}

int TFMaintain_parameter::focusedList() const
{
    // When no phrase grid is current, the first list (外观说明) is used.
    for (int i = 0; i < ListCount; ++i)
        if (lists_[i].grid == currentGrid())
            return i;
    return 0;
}

bool TFMaintain_parameter::phraseFree(const PhraseList &l)
{
    const DataSet &ds = *l.ds;
    const QString p = phrase(ds, l.column);
    // An edited row whose trimmed phrase equals its stored value would only match itself, so it is
    // not looked up. An inserted row is always looked up.
    if (ds.state() == DataSet::State::Edit && p == ds.oldValue(l.column).toString())
        return true;
    // An exact match on any row means the phrase is taken; the warning is shown here before false
    // is returned.
    const bool taken = !app().data.ADOConnection1
                            .query(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = :p").arg(l.column, l.table),
                                   {{QStringLiteral("p"), p}})
                            .isEmpty();
    if (taken)
        app().dialogs.warn(this, l.duplicate);
    return !taken;
}

void TFMaintain_parameter::add()
{
    if (fullRights())
        appendRow(lists_[focusedList()].grid);
}

void TFMaintain_parameter::remove()
{
    if (!fullRights())
        return;
    PhraseList &l = lists_[focusedList()];
    // Cell editors are committed first, so a row still being typed counts as present and as the
    // current row.
    commitEditors();
    if (l.ds->isEmpty())
        return;
    removeCurrent(*l.ds, QString());
}

void TFMaintain_parameter::save()
{
    if (!fullRights())
        return;
    commitEditors();
    // Every list is checked before anything is written: a refusal writes nothing.
    for (PhraseList &l : lists_) {
        // Blank rows are skipped here because their post cancels them.
        if (!l.ds->isEditing() || phrase(*l.ds, l.column).isEmpty())
            continue;
        // The first taken phrase stops the save before any write, and focus moves to that list's
        // grid.
        if (!phraseFree(l)) {
            l.grid->view()->setFocus();
            return;
        }
    }
    // What each list holds in editing, to put back should the server refuse.
    struct Typed {
        DataSet::State state = DataSet::State::Browse;
        QVariant old, typed;
    } typed[ListCount];
    for (int i = 0; i < ListCount; ++i)
        if (DataSet &ds = *lists_[i].ds; ds.isEditing())
            typed[i] = {ds.state(), ds.oldValue(lists_[i].column), ds.value(lists_[i].column)};
    Database &db = app().data.ADOConnection1;
    // failed holds the index being posted; it is reset to -1 only after every list has posted,
    // just before the commit.
    int failed = -1;
    try {
        Transaction tx(db);
        for (int i = 0; i < ListCount; ++i) {
            failed = i;
            DataSet &ds = *lists_[i].ds;
            if (!ds.isEditing())
                continue;
            try {
                // Posting runs beforePost. A blank row cancels itself and throws AbortError; it is
                // then no longer editing, so the error is swallowed and the loop goes on. A
                // rejected duplicate stays in editing and rethrows.
                ds.post(); // a blank row cancels itself
            } catch (const AbortError &) {
                if (ds.isEditing())
                    throw;
            }
        }
        failed = -1;
        tx.commit();
    } catch (const AbortError &) {
        // Checked above; another workstation took the phrase meanwhile.
    } catch (const DbError &) {
        // The message is the duplicate text of the list whose post was under way.
        app().dialogs.inform(this, lists_[failed].duplicate);
    }
    // Only the lists before failed had posted rows that the rollback undid. For example, failed=2
    // restores lists 0 and 1. A list in Insert gets a new row; an edited list finds its row by the
    // old phrase and is skipped if that row is gone.
    if (failed >= 0) {
        // The rows posted in the undone transaction are read again as stored
        // and what was typed into them is put back in editing.
        for (int i = 0; i < failed; ++i) {
            if (typed[i].state == DataSet::State::Browse)
                continue;
            PhraseList &l = lists_[i];
            reopen(l);
            if (typed[i].state == DataSet::State::Insert)
                l.ds->append();
            else if (!l.ds->locate(l.column, typed[i].old))
                continue;
            l.ds->setValue(l.column, typed[i].typed);
        }
        return;
    }
    // This message is shown only after every list posted and the transaction committed.
    app().dialogs.inform(this, QStringLiteral("保存成功。"));
}
