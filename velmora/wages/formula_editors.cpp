/*
 * The dialog shared by the commission and wage formula editors, and the flow that decides what a
 * formula cell becomes. FormulaEditor builds a memo, an item table when it has one, a row of
 * variable buttons and a row of operator buttons. Every button insertion goes through append,
 * which writes at the end of the text. Every change passes refuseOverLength, which puts the memo
 * back to m_accepted when the text would exceed MaxLength. The two subclasses only choose the
 * caption, the variables and the items. edit() seeds an editor with setFormula, runs it through
 * the dialog service, and checks the text with its variables replaced before reporting Stored,
 * Cleared or Unchanged.
 */
#include "formula_editors.h"

#include "dialogs.h"
#include "formula.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>

namespace wages {

namespace {

// The three sales figures in the order SubstituteBonusVariables replaces them; each one becomes a
// button on the commission editor.
const QString BonusVariables[] = {QStringLiteral("主推机型总销量"), QStringLiteral("普通机型总销量"),
                                  QStringLiteral("号码总销量")};

// Captions as the shop knows them; what they insert is ASCII.
const struct {
    const char16_t *caption;
    const char *inserts;
} Operators[] = {{u"+", "+"}, {u"-", "-"}, {u"*", "*"}, {u"/", "/"}, {u"（", "("}, {u"）", ")"}};

// Buttons are not auto-default, so Enter never presses whichever button last had the focus.
QPushButton *button(const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    return b;
}

} // namespace

FormulaEditor::FormulaEditor(const QString &caption, const QStringList &variables, const QList<WageItemRef> &items,
                             QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);

    // The table is built when there are items, or when there are no variables at all. The wage
    // editor therefore always has one, even with no shown items. The commission editor, with
    // variables and no items, has none, and its ItemList stays null.
    if (!items.isEmpty() || variables.isEmpty()) {
        ItemList = new QTableWidget(this);
        ItemList->setObjectName(QStringLiteral("ItemList"));
        ItemList->setColumnCount(1);
        ItemList->setHorizontalHeaderLabels({QStringLiteral("项目名称")});
        ItemList->horizontalHeader()->setStretchLastSection(true);
        ItemList->setEditTriggers(QAbstractItemView::NoEditTriggers);
        ItemList->setSelectionBehavior(QAbstractItemView::SelectRows);
        for (const WageItemRef &item : items) {
            // A hidden item gets no row, yet EditWageFormula still substitutes its id for the
            // check.
            if (!item.shown)
                continue;
            const int row = ItemList->rowCount();
            ItemList->insertRow(row);
            auto *cell = new QTableWidgetItem(item.name.trimmed());
            // The trimmed id rides in the cell's user role, so a double click appends the id and
            // not the displayed name.
            cell->setData(Qt::UserRole, item.id.trimmed());
            ItemList->setItem(row, 0, cell);
        }
        connect(ItemList, &QTableWidget::cellDoubleClicked, this,
                [this](int row, int) { append(ItemList->item(row, 0)->data(Qt::UserRole).toString()); });
        layout->addWidget(ItemList);
    }

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Connected before any text is set, so setFormula's setPlainText also passes through
    // refuseOverLength and keeps m_accepted in step.
    connect(Memo1, &QPlainTextEdit::textChanged, this, &FormulaEditor::refuseOverLength);
    layout->addWidget(Memo1);

    auto *buttons = new QGridLayout;
    int column = 0;
    for (const QString &v : variables) {
        QPushButton *b = button(v, this);
        // The trailing space keeps the variable apart from whatever is inserted next.
        connect(b, &QPushButton::clicked, this, [this, v] { append(v + QLatin1Char(' ')); });
        buttons->addWidget(b, 0, column++);
    }
    // Operators take the second grid row, starting again from column 0.
    column = 0;
    for (const auto &op : Operators) {
        QPushButton *b = button(QString::fromUtf16(op.caption), this);
        const QString inserts = QString::fromLatin1(op.inserts);
        connect(b, &QPushButton::clicked, this, [this, inserts] { append(inserts); });
        buttons->addWidget(b, 1, column++);
    }
    layout->addLayout(buttons);

    auto *row = new QHBoxLayout;
    QPushButton *clear = button(QStringLiteral("清空"), this);
    connect(clear, &QPushButton::clicked, this, [this] {
        // Clearing emits textChanged, so m_accepted becomes empty as well.
        Memo1->clear();
        Memo1->setFocus();
    });
    QPushButton *ok = button(QStringLiteral("确定"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    QPushButton *cancel = button(QStringLiteral("取消"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(clear);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
}

QString FormulaEditor::formula() const
{
    return Memo1->toPlainText();
}

void FormulaEditor::setFormula(const QString &text)
{
    // The text is cut before it is set, so the refuseOverLength call that setPlainText triggers
    // finds it within the limit. A 300-character stored formula opens as its first 255 characters.
    m_accepted = text.left(MaxLength);
    Memo1->setPlainText(m_accepted);
    Memo1->moveCursor(QTextCursor::End);
}

void FormulaEditor::append(const QString &text)
{
    // The buttons add at the end, whatever the cursor, and hand the focus back.
    Memo1->moveCursor(QTextCursor::End);
    // insertPlainText emits textChanged, so an insertion that would pass MaxLength is undone as a
    // whole and not cut part way.
    Memo1->insertPlainText(text);
    Memo1->setFocus();
}

// A formula longer than its column could not be stored: the edit that would
// pass it is refused, the text before it stays.
void FormulaEditor::refuseOverLength()
{
    const QString text = Memo1->toPlainText();
    // Example: with 254 characters accepted, appending "主推机型总销量 " gives 262, which is over 255, so
    // the memo returns to the 254 characters.
    if (text.size() <= MaxLength) {
        m_accepted = text;
        return;
    }
    // The blocker keeps the restoring setPlainText from emitting textChanged and re-entering this
    // slot.
    const QSignalBlocker block(Memo1);
    Memo1->setPlainText(m_accepted);
    Memo1->moveCursor(QTextCursor::End);
    Memo1->setToolTip(QStringLiteral("计算公式最多%1个字符。").arg(MaxLength));
}

// The commission editor offers the three sales figures as variables and no items, so it has no
// item table.
TFPay_bonus_expressions::TFPay_bonus_expressions(QWidget *parent)
    : FormulaEditor(QStringLiteral("提成项目计算公式"), QStringList(std::begin(BonusVariables), std::end(BonusVariables)),
                    {}, parent)
{
    setObjectName(QStringLiteral("TFPay_bonus_expressions"));
}

// The wage editor offers no variables; the caller's items fill its table.
TFPay_expressions::TFPay_expressions(const QList<WageItemRef> &items, QWidget *parent)
    : FormulaEditor(QStringLiteral("工资计算公式"), {}, items, parent)
{
    setObjectName(QStringLiteral("TFPay_expressions"));
}

namespace {

// asChecked turns the typed text into what Formula::check must accept, with every variable
// replaced by 1. The stored text is the untouched original.
FormulaEditResult edit(DialogService &dialogs, QWidget *parent, FormulaEditor &editor, const QString &current,
                       const std::function<QString(const QString &)> &asChecked)
{
    editor.setFormula(current);
    // The text is read whichever button closed the dialog, since blank text clears the cell on 取消
    // too.
    const bool accepted = dialogs.exec(&editor) == QDialog::Accepted;
    const QString text = editor.formula();
    // Blankness is tested before acceptance, so a memo emptied and then cancelled still reports
    // Cleared.
    if (text.trimmed().isEmpty())
        return {FormulaEditResult::Outcome::Cleared, QString()};
    if (!accepted)
        return {};
    // A formula that fails the check leaves the result Unchanged after the warning, so the cell
    // keeps its old formula.
    if (!Formula::check(asChecked(text)).ok) {
        dialogs.warn(parent, QStringLiteral("无效的计算公式。"));
        return {};
    }
    return {FormulaEditResult::Outcome::Stored, text};
}

} // namespace

FormulaEditResult EditBonusFormula(DialogService &dialogs, QWidget *parent, const QString &current)
{
    TFPay_bonus_expressions editor(parent);
    return edit(dialogs, parent, editor, current, [](const QString &text) {
        return SubstituteBonusVariables(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), text);
    });
}

FormulaEditResult EditWageFormula(DialogService &dialogs, QWidget *parent, const QString &current,
                                  const QList<WageItemRef> &items)
{
    TFPay_expressions editor(items, parent);
    // Every item id goes into the check, shown or hidden and untrimmed; SubstituteWageItems does
    // the trimming.
    QStringList ids;
    for (const WageItemRef &item : items)
        ids << item.id;
    return edit(dialogs, parent, editor, current, [&ids](const QString &text) { return SubstituteWageItems(ids, text); });
}

} // namespace wages
