// Hostile text through every window of the catalogue, on both engines: each
// text of the corpus is pasted into the windows' boxes and grid text cells and
// their search, save and export buttons are pressed. Nothing may crash or
// escape as an exception, a wildcard finds only rows holding it, a refused
// paste says why, every table is still there, a window changed only the tables
// its save writes, and the books still agree with the bills.
#include "basedata_windows.h"
#include "bill_drive.h"
#include "bill_kinds.h"
#include "books_check.h"
#include "dbgrid.h"
#include "function_window.h"
#include "goods_bill_window.h"
#include "money_bill_window.h"
#include "number_windows.h"
#include "repair_windows.h"
#include "reports.h"
#include "testapp.h"
#include "wage_windows.h"
#include "window_catalog.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTextEdit>
#include <QToolTip>
#include <iostream>

namespace
{

// The corpus, escapes decoded; "@long" and "@width+1" are kept as they are.
QList<QByteArray> corpus()
{
    QFile f(QStringLiteral(VELMORA_HOSTILE_CORPUS));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QByteArray> out;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        QByteArray text;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line[i] != '\\' || i + 1 >= line.size()) {
                text += line[i];
                continue;
            }
            const char c = line[++i];
            if (c == '0')
                text += '\0';
            else if (c == 'n')
                text += '\n';
            else if (c == 'x' && i + 2 < line.size()) {
                text += char(line.mid(i + 1, 2).toInt(nullptr, 16));
                i += 2;
            } else
                text += c;
        }
        out << text;
    }
    return out;
}

QString textFor(const QByteArray &entry, const QLineEdit *box)
{
    if (entry == "@long")
        return QString(10000, u'长');
    if (entry == "@width+1")
        return QString(box->maxLength() < 10000 ? box->maxLength() + 1 : 40, u'9');
    return QString::fromUtf8(entry); // invalid UTF-8 becomes replacement characters, as a paste would
}

bool pressable(const QPushButton *b)
{
    QString t = b->text();
    t.remove(u'&');
    return b->isVisible() && b->isEnabled() &&
           (t.contains(QStringLiteral("查")) || t == QStringLiteral("统计") || t.contains(QStringLiteral("保存")) ||
            t.contains(QStringLiteral("导出")));
}

// The shared database's tables: a connection's own temporary tables (its
// stock picture) are no part of it, though both drivers list them too
// (PostgreSQL's under their schema, "pg_temp_3.stockdetailfull").
QStringList sharedTables(const QSqlDatabase &db)
{
    QStringList out;
    for (const QString &t : db.tables())
        if (!t.startsWith(QLatin1String("pg_temp")))
            out << t;
    QSqlQuery q(db);
    if (db.driverName() == QLatin1String("QSQLITE") &&
        q.exec(QStringLiteral("SELECT name FROM sqlite_temp_master WHERE type = 'table'")))
        while (q.next())
            out.removeAll(q.value(0).toString());
    return out;
}

// A fingerprint of each table's rows: a window whose save was never pressed
// must leave every table as it was, updated rows included.
QMap<QString, QByteArray> tableFingerprints(const QSqlDatabase &db)
{
    QMap<QString, QByteArray> out;
    for (const QString &t : sharedTables(db)) {
        QSqlQuery q(db);
        const QString name = db.driver()->escapeIdentifier(t, QSqlDriver::TableName);
        if (!q.exec(QStringLiteral("SELECT * FROM ") + name))
            continue;
        QStringList rows;
        while (q.next()) {
            QStringList row;
            for (int c = 0; c < q.record().count(); ++c)
                row << q.value(c).toString();
            rows << row.join(QChar(0x1f));
        }
        rows.sort(); // no ORDER BY: the engine may return rows in any order
        out[t] = QCryptographicHash::hash(rows.join(QChar(0x1e)).toUtf8(), QCryptographicHash::Sha1);
    }
    return out;
}

// The first row none of whose cells holds the text, or a null string.
QString rowWithout(const QAbstractItemModel *model, const QString &text)
{
    for (int r = 0; model && r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        if (!cells.join(QChar(0x1f)).contains(text))
            return cells.join(u'|');
    }
    return QString();
}

bool isSave(const QPushButton *b)
{
    return b->text().remove(u'&').contains(QStringLiteral("保存"));
}

// The tables a window's save writes: a list window its own tables, a bill its
// master and lines (from the table of bill kinds) with the stock ledger and the
// balances. A window not named here writes nothing.
QStringList writableBy(const QString &command)
{
    static const QHash<QString, QStringList> lists{
        {QStringLiteral("仓库资料"), {QStringLiteral("Storehouse")}},
        {QStringLiteral("颜色/配置"), {QStringLiteral("Color"), QStringLiteral("Config")}},
        {QStringLiteral("商品资料"), {QStringLiteral("Merchandise"), QStringLiteral("MerchandiseType")}},
        {QStringLiteral("往来单位"), {QStringLiteral("Client")}},
        {QStringLiteral("应收应付期初"), {QStringLiteral("Client")}},
        {QStringLiteral("职务设置"), {QStringLiteral("Affair")}},
        {QStringLiteral("员工资料"), {QStringLiteral("Clerk"), QStringLiteral("CompanyConstruction")}},
        {QStringLiteral("收支项目设置"), {QStringLiteral("CostItem"), QStringLiteral("CostType")}},
        {QStringLiteral("资金帐户期初"), {QStringLiteral("CostAccount")}},
        {QStringLiteral("权限设置"),
         {QStringLiteral("purename"), QStringLiteral("purview"), QStringLiteral("user_info")}},
        {QStringLiteral("维修单参数设置"),
         {QStringLiteral("WGSM"), QStringLiteral("sjfj"), QStringLiteral("gzxx"), QStringLiteral("wxfs"),
          QStringLiteral("KHFWWD")}},
        {QStringLiteral("维修单"), {QStringLiteral("Maintain")}},
        {QStringLiteral("设置号码类型"), {QStringLiteral("NumberType")}},
        {QStringLiteral("号码库存"), {billKind(BillKindId::NumberIn).detail}}, // its remarks
        {QStringLiteral("号码顾客资料"), {QStringLiteral("Buyer")}},
        {QStringLiteral("提成项目设置"), {QStringLiteral("PutCostItem")}},
        {QStringLiteral("工资项目设置"), {QStringLiteral("WageItem")}},
        {QStringLiteral("提成工资"), {QStringLiteral("PutCost")}},
        {QStringLiteral("工资表"), {QStringLiteral("Temp_Wage"), QStringLiteral("Wage")}},
        {QStringLiteral("手机补差表"), {QStringLiteral("Compensate")}},
    };
    const QStringList ledger{QStringLiteral("StockMaster"), QStringLiteral("StockDetail"), QStringLiteral("StockCost"),
                             QStringLiteral("Client"), QStringLiteral("CostAccount")};
    if (const BillKindTables *bill = billKindNamed(command)) {
        const QStringList own{bill->master, bill->detail};
        switch (bill->family) {
        case BillFamily::Repair: // the dispatch list moves no stock, the parts bills do; income closes tickets
            if (bill->id == BillKindId::RepairIncome)
                return own + QStringList{QStringLiteral("Maintain")};
            return bill->id == BillKindId::SendForRepair ? own : ledger + own;
        case BillFamily::Numbers:
            return ledger + own + QStringList{QStringLiteral("Buyer")};
        case BillFamily::Goods:
        case BillFamily::Money:
            return ledger + own;
        }
    }
    return lists.value(command);
}

// A paste the box refused must have said why: a hint at the box or a message.
void expectRefusalTold(const QString &was, const QString &pasted, const QString &now, bool messaged,
                       const QString &where)
{
    if (now == was && pasted != was && !messaged && !(QToolTip::isVisible() && !QToolTip::text().isEmpty()))
        ADD_FAILURE() << "a paste of " << pasted.size() << " characters into " << where.toStdString()
                      << " was refused without a word";
}

class HostileText : public testing::TestWithParam<Engine>
{
};

} // namespace

TEST_P(HostileText, EveryWindowTakesEveryTextWithoutHarm)
{
    TestApp app(GetParam());
    drive::prepareShop(app.db());
    {
        std::mt19937 rng(5);
        int n = 0;
        for (int round = 0; round < 2; ++round)
            for (const drive::Kind &k : drive::kinds()) {
                drive::Context c{app.db(), rng, QStringLiteral("H%1").arg(++n, 7, 10, QLatin1Char('0')),
                                 QStringLiteral("h")};
                try {
                    k.save(c);
                } catch (...) {
                }
            }
    }
    QStringList unexpected;
    app.dialogs.onUnexpected = [&](const QString &what) { unexpected << what; };
    app.dialogs.fileName(QString()); // an export's file question is cancelled
    WindowCatalog catalog;
    registerShellWindows(catalog);
    registerBasedataWindows(catalog);
    registerGoodsWindows(catalog);
    registerMoneyWindows(catalog);
    registerReportWindows(catalog);
    registerRepairWindows(catalog);
    registerNumberWindows(catalog);
    registerWagesWindows(catalog);
    const QList<QByteArray> texts = corpus();
    ASSERT_GT(texts.size(), 20);
    const QStringList tables = sharedTables(app.db().handle());

    int windows = 0, tried = 0, cells = 0, pressed = 0;
    for (const QString &command : catalog.commands()) {
        SCOPED_TRACE(command.toStdString());
        std::unique_ptr<QWidget> window;
        try {
            if (auto f = catalog.window(command))
                window.reset(f(app.ctx, nullptr));
            else
                window.reset(catalog.bill(command)(app.ctx, nullptr));
        } catch (const std::exception &e) {
            ADD_FAILURE() << "opening: " << e.what();
            continue;
        }
        if (!window)
            continue;
        ++windows;
        const QMap<QString, QByteArray> before = tableFingerprints(app.db().handle());
        bool saved = false;
        if (auto *fw = dynamic_cast<FunctionWindow *>(window.get()))
            fw->setFullRights(true);
        window->show();
        auto pressButtons = [&] {
            for (QPushButton *b : window->findChildren<QPushButton *>())
                if (window->isVisible() && pressable(b)) {
                    app.dialogs.fileName(QString());
                    saved = saved || isSave(b);
                    QTest::mouseClick(b, Qt::LeftButton);
                    ++pressed;
                }
        };
        // First each editable grid, while its rows are there: the whole corpus goes
        // round the text cells of its current row, through the cell editor.
        for (DBGrid *grid : window->findChildren<DBGrid *>()) {
            GridView *view = grid->view();
            const QAbstractItemModel *model = view->model();
            if (!window->isVisible() || !grid->isVisible() || grid->isReadOnly() || !model)
                continue;
            int col = -1, misses = 0;
            for (qsizetype i = 0;
                 i < texts.size() && misses <= model->columnCount() && window->isVisible();) {
                const int row = view->currentIndex().isValid() ? view->currentIndex().row() : 0;
                if (model->rowCount() <= row || model->columnCount() == 0)
                    break;
                col = (col + 1) % model->columnCount();
                const QModelIndex cell = model->index(row, col);
                ++misses;
                if (!(model->flags(cell) & Qt::ItemIsEditable))
                    continue;
                try {
                    view->setCurrentIndex(cell);
                    view->edit(cell);
                    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(cell));
                    if (!editor || editor->inherits("NumericEdit")) {
                        view->commitEditor();
                        continue;
                    }
                    misses = 0;
                    editor->selectAll();
                    const QString pasted = textFor(texts[i++], editor), was = editor->text();
                    const qsizetype messagesBefore = app.dialogs.asked.size();
                    QToolTip::hideText();
                    QApplication::clipboard()->setText(pasted);
                    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
                    expectRefusalTold(was, pasted, editor->text(), app.dialogs.asked.size() > messagesBefore,
                                      QStringLiteral("a grid cell"));
                    if (editor->text().contains(QChar(0)))
                        ADD_FAILURE() << "a NUL got into a grid cell";
                    view->commitEditor();
                    ++tried;
                    ++cells;
                    saved = true; // leaving an edited row posts it: that is this grid's save
                    pressButtons();
                } catch (const std::exception &e) {
                    ADD_FAILURE() << "escaped from a cell: " << e.what();
                }
            }
        }
        QList<QLineEdit *> boxes;
        for (QLineEdit *b : window->findChildren<QLineEdit *>())
            if (b->isVisible() && b->isEnabled() && !b->isReadOnly())
                boxes << b;
        // Then every box gets a share of the corpus, every text goes somewhere in each window.
        for (qsizetype i = 0; i < texts.size() && !boxes.isEmpty(); ++i) {
            QLineEdit *box = boxes[i % boxes.size()];
            if (!box->isVisible() || !box->isEnabled())
                continue;
            try {
                const qsizetype messagesBefore = app.dialogs.asked.size();
                // A search entry counts only when its check box is ticked.
                // (its box sits beside it, or beside the row that holds the entry).
                if (box->objectName().startsWith(QLatin1String("Edit")))
                    for (QWidget *p = box->parentWidget(); p && p != window->parentWidget(); p = p->parentWidget())
                        if (auto *check = p->findChild<QCheckBox *>(QStringLiteral("CheckBox") + box->objectName().mid(4),
                                                                     Qt::FindDirectChildrenOnly)) {
                            check->setChecked(true);
                            break;
                        }
                focusOn(box);
                box->selectAll();
                const QString pasted = textFor(texts[i], box), was = box->text();
                QToolTip::hideText();
                QApplication::clipboard()->setText(pasted);
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
                // A date box is a picker: each of its sections takes only its own digits.
                if (!qobject_cast<QAbstractSpinBox *>(box->parentWidget()))
                    expectRefusalTold(was, pasted, box->text(), app.dialogs.asked.size() > messagesBefore,
                                      box->objectName());
                // A paste is taken whole or refused whole, never cut short.
                if (box->text() != was && box->text() != pasted)
                    ADD_FAILURE() << "a paste of " << pasted.size() << " characters into "
                                  << box->objectName().toStdString() << " left " << box->text().size();
                QTest::keyClick(box, Qt::Key_Return);
                ++tried;
                if (box->text().contains(QChar(0)))
                    ADD_FAILURE() << "a NUL got into a box";
                pressButtons();
                // A wildcard searches for itself: every row found holds it literally
                // (when the box took it: a date box keeps its date and its rows).
                if (app.dialogs.asked.size() == messagesBefore && box->text() == pasted &&
                    (texts[i] == "%" || texts[i] == "_" || texts[i] == "%_%"))
                    for (const DBGrid *grid : window->findChildren<DBGrid *>())
                        if (const QString row =
                                rowWithout(grid->view()->model(), QString::fromLatin1(texts[i]));
                            !row.isNull())
                            ADD_FAILURE()
                                << "searching " << texts[i].constData() << " in "
                                << box->objectName().toStdString() << " found " << row.toStdString();
            } catch (const std::exception &e) {
                ADD_FAILURE() << "escaped: " << e.what() << " after text " << i;
            }
        }
        // Only what this window's save writes may have changed, and nothing at all
        // when its save was never pressed.
        const QStringList writable = saved ? writableBy(command) : QStringList();
        const QMap<QString, QByteArray> after = tableFingerprints(app.db().handle());
        for (auto it = after.begin(); it != after.end(); ++it)
            if (before.value(it.key()) != it.value() && !writable.contains(it.key(), Qt::CaseInsensitive))
                ADD_FAILURE() << "table " << it.key().toStdString() << " changed, which this window's save "
                              << (saved ? "does not write" : "was never pressed to write");
    }
    EXPECT_GT(windows, 10);
    EXPECT_EQ(sharedTables(app.db().handle()), tables) << "a table went missing";
    QStringList disagreements;
    for (const auto &d : store::CheckBooks(app.db()))
        disagreements << d.text();
    EXPECT_EQ(disagreements, QStringList());
    std::cout << "hostile text (" << engineName({GetParam(), 0}) << "): " << windows << " windows, "
              << texts.size() << " texts, " << tried << " pasted (" << cells << " into grid cells), "
              << pressed << " buttons pressed, " << unexpected.size() << " dialogs declined" << std::endl;
}

VELMORA_ON_BOTH_ENGINES(HostileText);
