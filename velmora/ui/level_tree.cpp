// The level-code tree of categories and departments.
#include "list_parts.h"
#include "list_window.h"

#include "app_context.h"
#include "dialogs.h"
#include "level_codes.h"
#include "tfdata.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace
{
// A null QString binds as NULL; the root's code is the empty string.
QString codeOf(const QVariant &v)
{
    // Maps a null result, such as the root's data or an empty QVariant, to a non-null empty string
    // so it matches rows whose level column holds the empty code; any other text passes through
    // unchanged.
    const QString s = v.toString();
    return s.isNull() ? QStringLiteral("") : s;
}
} // namespace

// ---- level tree ---------------------------------------------------------------------

LevelTree::LevelTree(AppContext &app, LevelTreeDef def, QWidget *parent)
    : QTreeWidget(parent), app_(app), def_(std::move(def))
{
    setObjectName(QStringLiteral("TreeView1"));
    setHeaderHidden(true);
    // Each change of current item reports that item's code, or the empty code when no item is
    // current.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *cur) {
        emit codeChanged(cur ? codeOf(cur->data(0, Qt::UserRole)) : QStringLiteral(""));
    });
}

void LevelTree::build()
{
    // The current code is remembered before clear() drops every item, so the same node can be
    // selected again after the rebuild.
    const QString keep = currentItem() ? currentCode() : QString();
    const bool hadCurrent = currentItem() != nullptr;
    // Signals stay blocked for the whole rebuild, including the restoring setCurrentItem, so
    // neither clearing nor reselecting emits codeChanged.
    QSignalBlocker block(this);
    clear();
    auto *root = new QTreeWidgetItem(this, {def_.rootText});
    // The root keeps a null string; codeOf and currentCode turn it into the empty code.
    root->setData(0, Qt::UserRole, QString());
    // Level-one nodes are the rows whose up column holds the empty code.
    addChildren(root, QStringLiteral(""));
    expandAll();
    if (hadCurrent) {
        QTreeWidgetItemIterator it(this);
        for (; *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == keep) {
                setCurrentItem(*it);
                break;
            }
    }
}

// Builds the subtree depth-first: one query fetches this node's children ordered by id, then each
// child is filled by its own recursive call, so a tree of N nodes costs N queries.
void LevelTree::addChildren(QTreeWidgetItem *parent, const QString &code)
{
    // All children are read before descending: one statement at a time.
    const RowSet rs =
        app_.data.ADOConnection1.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = :up ORDER BY %1")
                                           .arg(def_.idColumn, def_.nameColumn, def_.table, def_.upColumn),
                                       {{QStringLiteral("up"), code}});
    for (int i = 0; i < rs.size(); ++i) {
        auto *item = new QTreeWidgetItem(parent, {rs.value(i, 1).toString()});
        // The id is kept in UserRole and the name is the visible text.
        item->setData(0, Qt::UserRole, rs.value(i, 0).toString());
    }
    for (int i = 0; i < parent->childCount(); ++i)
        addChildren(parent->child(i), codeOf(parent->child(i)->data(0, Qt::UserRole)));
}

// Returns the first item in pre-order whose visible name equals name, the root included, or
// nullptr; the const_cast is there only because the iterator takes a non-const tree.
QTreeWidgetItem *LevelTree::findName(const QString &name) const
{
    QTreeWidgetItemIterator it(const_cast<LevelTree *>(this));
    for (; *it; ++it)
        if ((*it)->text(0) == name)
            return *it;
    return nullptr;
}

QString LevelTree::currentCode() const
{
    return currentItem() ? codeOf(currentItem()->data(0, Qt::UserRole)) : QStringLiteral("");
}

bool LevelTree::allowed()
{
    // With no canEdit set, every user may edit.
    if (canEdit && !canEdit()) {
        app_.dialogs.say(this, QStringLiteral("对不起，你只有查询权。"));
        return false;
    }
    return true;
}

bool LevelTree::nameTaken(const QString &name)
{
    // The count covers the whole table, not only the siblings, so a name may appear only once
    // anywhere in the tree.
    return sqlvalue::toInt(app_.data.ADOConnection1.scalar(
               QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :n").arg(def_.table, def_.nameColumn),
               {{QStringLiteral("n"), name}})) > 0;
}

QString LevelTree::nextCode(const QString &parentCode)
{
    QString refusal;
    // An empty code means refusal, and the text nextLevelCode put into refusal is shown as a
    // warning.
    const QString code = nextLevelCode(app_.data.ADOConnection1, {def_.table, def_.idColumn, def_.upColumn, def_.idWidth}, parentCode, &refusal);
    if (code.isEmpty())
        app_.dialogs.warn(this, refusal);
    return code;
}

// Keeps asking for names and adds each under the node that was current at the start, until an
// empty answer or a refused code; a taken name is reported and asked for again. Without an ask
// function the loop ends at once.
void LevelTree::addNodes()
{
    if (!allowed())
        return;
    if (!currentItem())
        setCurrentItem(rootItem());
    QTreeWidgetItem *parentItem = currentItem();
    const QString parent = currentCode();
    Database &db = app_.data.ADOConnection1;
    for (;;) {
        const QString name = ask ? ask(def_.addCaption, def_.addLabel, QString()) : QString();
        // Only with trimmedEndsAdd does a blank answer such as "  " end the loop; otherwise it is
        // taken as a name.
        if (def_.trimmedEndsAdd ? name.trimmed().isEmpty() : name.isEmpty())
            break;
        // The code is fetched before the name check on every pass, so a parent with no room ends
        // the loop after its warning.
        const QString next = nextCode(parent);
        if (next.isEmpty())
            break;
        if (nameTaken(name)) {
            app_.dialogs.say(this, def_.nameClash);
            continue;
        }
        // The tree is disabled while the insert runs and enabled again whether it succeeds or is
        // refused.
        setEnabled(false);
        try {
            db.exec(QStringLiteral("INSERT INTO %1(%2, %3, %4) VALUES(:id, :name, :up)")
                        .arg(def_.table, def_.idColumn, def_.nameColumn, def_.upColumn),
                    {{QStringLiteral("id"), next},
                     {QStringLiteral("name"), name},
                     {QStringLiteral("up"), parent}});
            // The new node goes straight into the shown tree instead of a rebuild.
            auto *item = new QTreeWidgetItem(parentItem, {name});
            item->setData(0, Qt::UserRole, next);
            parentItem->setExpanded(true);
            emit edited();
        } catch (const DbError &) {
            app_.dialogs.say(this, def_.addFailed);
        }
        setEnabled(true);
    }
}

void LevelTree::renameNode()
{
    if (!allowed())
        return;
    QTreeWidgetItem *item = currentItem();
    // Neither the root nor an empty selection can be renamed.
    if (!item || item == rootItem()) {
        app_.dialogs.say(this, def_.rootRename);
        return;
    }
    const QString name = ask ? ask(def_.renameCaption, def_.renameLabel, item->text(0)) : QString();
    // A blank answer, a cancel or the unchanged name does nothing, so nameTaken never counts the
    // node's own row.
    if (name.trimmed().isEmpty() || name == item->text(0))
        return;
    if (nameTaken(name)) {
        app_.dialogs.say(this, def_.nameClash);
        return;
    }
    try {
        app_.data.ADOConnection1.exec(QStringLiteral("UPDATE %1 SET %2 = :n WHERE %3 = :id")
                                          .arg(def_.table, def_.nameColumn, def_.idColumn),
                                      {{QStringLiteral("n"), name}, {QStringLiteral("id"), currentCode()}});
        item->setText(0, name);
        emit edited();
    } catch (const DbError &) {
        app_.dialogs.say(this, QStringLiteral("保存失败，请检查。"));
    }
}

// The three deletes share one transaction and the commit is reached only when each succeeds; any
// DbError skips it and shows the reason from heldBelow.
void LevelTree::deleteNode()
{
    if (!allowed())
        return;
    QTreeWidgetItem *item = currentItem();
    if (!item || item == rootItem()) {
        app_.dialogs.say(this, def_.rootDelete);
        return;
    }
    if (!app_.dialogs.confirm(this, def_.deleteQuestion))
        return;
    const QString node = currentCode();
    QTreeWidgetItem *parentItem = item->parent();
    // The item is not the root here, so it has a parent item whose code bounds the last delete.
    const QString up = codeOf(parentItem->data(0, Qt::UserRole));
    Database &db = app_.data.ADOConnection1;
    try {
        Transaction tx(db);
        // First the node's own rows in rowsTable.
        db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :c").arg(def_.rowsTable, def_.rowsColumn),
                {{QStringLiteral("c"), node}});
        // Every level below goes too, so no category is left without its parent;
        // rows still held by a lower level make the database refuse the whole.
        db.exec(
            QStringLiteral("DELETE FROM %1 WHERE %2 LIKE :below ESCAPE '\\'").arg(def_.table, def_.idColumn),
            {{QStringLiteral("below"), Database::likeEscape(node) + QStringLiteral("_%")}});
        // Last the node itself, matched by both its code and its parent's code.
        db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :c AND %3 = :up")
                    .arg(def_.table, def_.idColumn, def_.upColumn),
                {{QStringLiteral("c"), node}, {QStringLiteral("up"), up}});
        tx.commit();
    } catch (const DbError &) {
        app_.dialogs.say(this, heldBelow(node));
        return;
    }
    // The parent becomes current before the item is deleted, so codeChanged reports the parent's
    // code and no deleted item stays current.
    setCurrentItem(parentItem);
    delete item;
    emit edited();
}

// With rowsNameColumn set, the first row held at any level below node (ordered by level code, then
// row name) names itself and its level; otherwise, when no such row is found, or when the query
// fails, the fixed text is returned.
QString LevelTree::heldBelow(const QString &node)
{
    if (def_.rowsNameColumn.isEmpty())
        return listparts::failedDelete();
    try {
        const RowSet rs = app_.data.ADOConnection1.query(
            QStringLiteral(
                "SELECT r.%1, t.%2 FROM %3 r JOIN %4 t ON t.%5 = r.%6 WHERE r.%6 LIKE :below ESCAPE '\\' "
                "ORDER BY r.%6, r.%1")
                .arg(def_.rowsNameColumn, def_.nameColumn, def_.rowsTable, def_.table, def_.idColumn,
                     def_.rowsColumn),
            {{QStringLiteral("below"), Database::likeEscape(node) + QStringLiteral("_%")}});
        // Example: node "001" gives the pattern "001_%", which matches rows under "001002" but not
        // rows under "001" itself.
        if (!rs.isEmpty())
            return def_.heldBelow.arg(rs.value(0, 0).toString(), rs.value(0, 1).toString());
    } catch (const DbError &) {
        // the network itself: the fixed text says so
    }
    return listparts::failedDelete();
}

void LevelTree::contextMenuEvent(QContextMenuEvent *e)
{
    // A right-click on an item makes it current first, so the menu acts on it; a click on empty
    // space keeps the current item. itemAt takes viewport coordinates, hence the mapping from the
    // tree's own.
    if (QTreeWidgetItem *item = itemAt(viewport()->mapFrom(this, e->pos())))
        setCurrentItem(item);
    auto *menu = new QMenu(this);
    // The menu frees itself once closed; popup does not wait for a choice.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("增加类别"), this, &LevelTree::addNodes);
    menu->addAction(QStringLiteral("修改类别"), this, &LevelTree::renameNode);
    menu->addAction(QStringLiteral("删除类别"), this, &LevelTree::deleteNode);
    menu->popup(e->globalPos());
}
