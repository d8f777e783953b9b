// The formula editors driven as a user does: buttons, typing, 确定 and 取消.
#include "dialogs.h"
#include "formula_editors.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace wages;
using Outcome = FormulaEditResult::Outcome;

namespace {

// Clicks the first button, anywhere under the dialog, whose text equals the caption exactly. If
// there is none, the test fails and nothing is clicked.
void click(QDialog *dialog, const QString &caption)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
        if (b->text() == caption) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "no button " << caption.toStdString();
}

QPlainTextEdit *memo(QDialog *dialog)
{
    // The formula text box, found by its object name.
    return dialog->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
}

// Typed text as an input method commits it (key clicks carry Latin-1 only).
void type(QDialog *dialog, const QString &text)
{
    // Inserts at the cursor, so the text lands after whatever the buttons last put in.
    memo(dialog)->insertPlainText(text);
}

// Runs the commission editor on `current` with the user's steps, then 确定 or 取消.
FormulaEditResult editBonus(ScriptedDialogService &dialogs, const QString &current,
                            const std::function<void(QDialog *)> &steps, const QString &closeWith)
{
    // The handler captures steps and closeWith by reference; both outlive it because the dialog
    // runs inside EditBonusFormula below.
    dialogs.onDialog([&](QDialog *d) {
        steps(d);
        click(d, closeWith);
        return -1;
    });
    return EditBonusFormula(dialogs, nullptr, current);
}

// The third field marks whether an item is shown; Wage02 is hidden, so the list offers only Wage01
// and Wage20.
const QList<WageItemRef> Items = {{QStringLiteral("Wage01"), QStringLiteral("基本工资"), true},
                                  {QStringLiteral("Wage02"), QStringLiteral("备用"), false},
                                  {QStringLiteral("Wage20"), QStringLiteral("实发工资"), true}};

} // namespace

// The expected text is exactly what the buttons and typing left in the box, spacing included. The
// fullwidth （ and ） buttons insert ASCII parentheses.
TEST(FormulaEditors, BuiltByTheButtonsIsCheckedAndStoredAsEntered)
{
    ScriptedDialogService dialogs;
    bool focusBack = true;
    const FormulaEditResult r = editBonus(
        dialogs, QString(),
        [&](QDialog *d) {
            click(d, QStringLiteral("主推机型总销量"));
            // The box has focus again after a button click, so typing continues where the button
            // inserted.
            focusBack = focusBack && memo(d)->hasFocus();
            click(d, QStringLiteral("*"));
            type(d, QStringLiteral("3"));
            click(d, QStringLiteral("+"));
            click(d, QStringLiteral("号码总销量"));
            click(d, QStringLiteral("*"));
            type(d, QStringLiteral("2"));
            click(d, QStringLiteral("（"));
            click(d, QStringLiteral("）"));
            focusBack = focusBack && memo(d)->hasFocus();
            EXPECT_TRUE(memo(d)->toPlainText().endsWith(QStringLiteral("()")));
            // The parentheses were only to see what they insert.
            QTest::keyClick(memo(d), Qt::Key_Backspace);
            QTest::keyClick(memo(d), Qt::Key_Backspace);
        },
        QStringLiteral("确定"));
    EXPECT_EQ(r.outcome, Outcome::Stored);
    EXPECT_EQ(r.text, QStringLiteral("主推机型总销量 *3+号码总销量 *2"));
    EXPECT_TRUE(focusBack);
    // A valid formula is stored without any message box.
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

// Each case clears the box, types its text, then closes with 确定 or 取消. Expected: an invalid
// formula warns and keeps the old text; text is stored untrimmed; blank text on 确定, or an empty
// box on 取消, clears the formula.
TEST(FormulaEditors, OkAndCancelFollowTheRules)
{
    struct Case {
        const char *name;
        QString current;
        QString typed; // replaces the memo; empty: 清空
        const char *closeWith;
        Outcome outcome;
        QString stored;
        bool warned;
    };
    const Case cases[] = {
        {"invalid kept old", QStringLiteral("1"), QStringLiteral("手机总销量 *2"), "确定", Outcome::Unchanged, {}, true},
        {"untrimmed stored", QStringLiteral("1"), QStringLiteral("  20/3  "), "确定", Outcome::Stored,
         QStringLiteral("  20/3  "), false},
        {"blank ok clears", QStringLiteral("1"), QStringLiteral("   "), "确定", Outcome::Cleared, {}, false},
        {"cleared cancel clears", QStringLiteral("1"), QString(), "取消", Outcome::Cleared, {}, false},
        {"cancel with text", QStringLiteral("1"), QStringLiteral("2"), "取消", Outcome::Unchanged, {}, false},
        {"division by zero", QString(), QStringLiteral("主推机型总销量/(号码总销量-1)"), "确定", Outcome::Unchanged, {},
         true},
    };
    for (const Case &c : cases) {
        // A new service per case, so asked holds only this case's warnings.
        ScriptedDialogService dialogs;
        const FormulaEditResult r = editBonus(
            dialogs, c.current,
            [&](QDialog *d) {
                click(d, QStringLiteral("清空"));
                type(d, c.typed);
            },
            QString::fromUtf8(c.closeWith));
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        EXPECT_EQ(r.text, c.stored) << c.name;
        // ASSERT stops here before asked[0] is read when no warning was given.
        ASSERT_EQ(dialogs.asked.size(), c.warned ? 1 : 0) << c.name;
        if (c.warned) {
            EXPECT_EQ(dialogs.asked[0].text, QStringLiteral("无效的计算公式。"));
            EXPECT_EQ(dialogs.asked[0].icon, MsgIcon::Warning);
        }
    }
}

TEST(FormulaEditors, WageEditorListsShownItemsAndChecksEveryItem)
{
    // Runs the wage editor with the given steps and 确定. It returns the result and the number of
    // message boxes, and optionally the list's row count seen when the dialog opened.
    const auto run = [](const std::function<void(QDialog *)> &steps, int *rows = nullptr) {
        ScriptedDialogService dialogs;
        dialogs.onDialog([&](QDialog *d) {
            auto *list = d->findChild<QTableWidget *>(QStringLiteral("ItemList"));
            if (rows)
                *rows = list->rowCount();
            steps(d);
            click(d, QStringLiteral("确定"));
            return -1;
        });
        const FormulaEditResult r = EditWageFormula(dialogs, nullptr, QString(), Items);
        return std::make_pair(r, dialogs.asked.size());
    };
    int rows = 0;
    const auto [byList, warnings] = run(
        [](QDialog *d) {
            auto *list = d->findChild<QTableWidget *>(QStringLiteral("ItemList"));
            // A double-click on row 0 inserts that row's item, Wage01.
            emit list->cellDoubleClicked(0, 0);
            click(d, QStringLiteral("+"));
            // A hidden item is not listed, yet typing it still passes the check.
            type(d, QStringLiteral("Wage02"));
        },
        &rows);
    EXPECT_EQ(rows, 2); // the hidden item is not offered
    EXPECT_EQ(byList.outcome, Outcome::Stored);
    EXPECT_EQ(byList.text, QStringLiteral("Wage01+Wage02"));
    EXPECT_EQ(warnings, 0);

    // With each item checked as 1: 1/(1/2) = 1/0 under integer division, so the formula is refused
    // and the old text kept.
    const auto [zero, warned] = run([](QDialog *d) { type(d, QStringLiteral("Wage01/(Wage02/2)")); });
    EXPECT_EQ(zero.outcome, Outcome::Unchanged);
    EXPECT_EQ(warned, 1);
}

TEST(FormulaEditors, NothingPastTheColumnWidth)
{
    ScriptedDialogService dialogs;
    // 1 followed by 125 × "+1" is 251 characters.
    const QString full = QStringLiteral("1") + QStringLiteral("+1").repeated(125);
    // The 6 characters the button would add (the 5-character name and a space) would exceed
    // MaxLength, so the click must change nothing.
    ASSERT_GT(full.size() + 6, FormulaEditor::MaxLength);
    const FormulaEditResult r =
        editBonus(dialogs, full, [](QDialog *d) { click(d, QStringLiteral("号码总销量")); }, QStringLiteral("确定"));
    EXPECT_EQ(r.outcome, Outcome::Stored);
    EXPECT_EQ(r.text, full);
}
