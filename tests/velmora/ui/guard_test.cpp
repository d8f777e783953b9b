/*
 * Tests two things. The first is guard::run and guard::dispatch: run calls a function, turns each
 * kind of exception into at most one error message chosen by the Failure kind, and returns false;
 * dispatch is the outermost catch, reporting anything that escapes with the kEscaped prefix. The
 * second is the text-box restrictions: parseNumber and NumericEdit against a NumberFormat,
 * FormKeys refusing control characters, holdTextWidth refusing a paste that overflows, and the
 * tooltip that explains a refused edit.
 */
#include "database.h"
#include "dataset.h"
#include "guard.h"
#include "keys.h"
#include "numeric_edit.h"
#include "testapp.h"

#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <stdexcept>

namespace {
// A ledger refusal as the stock ledger raises it: its message in what().
struct Refusal : std::runtime_error {
    // The guard shows what() for a non-database exception whatever the Failure kind, so this text
    // is expected even under Save.
    Refusal() : std::runtime_error("库存数量不足。") {}
};
} // namespace

TEST(Guard, WhatAnEventRaisesIsToldOnceAndTheProgramGoesOn)
{
    // For a DbError under Failure::Other, the expected text is a fixed notice, a blank line, and
    // then the database message.
    const QString network = QStringLiteral("操作没有完成，请确认网络联接是否正常。\r\n\r\n错误信息：connection lost");
    struct Case {
        const char *name;
        std::function<void()> raise;
        guard::Failure kind;
        // AbortError is the one case that shows nothing, yet run still returns false for it.
        QString told; // empty: nothing is told
    } cases[] = {
        {"database, save", [] { throw DbError(QStringLiteral("connection lost")); }, guard::Failure::Save, guard::kSaveFailed},
        {"database, delete", [] { throw DbError(QStringLiteral("connection lost")); }, guard::Failure::Delete, guard::kDeleteFailed},
        {"database, other", [] { throw DbError(QStringLiteral("connection lost")); }, guard::Failure::Other, network},
        {"ledger refusal", [] { throw Refusal(); }, guard::Failure::Save, QStringLiteral("库存数量不足。")},
        {"std::exception", [] { throw std::out_of_range("index 7"); }, guard::Failure::Other, QStringLiteral("index 7")},
        {"quiet refusal", [] { throw AbortError(); }, guard::Failure::Save, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogService dialogs;
        // Under Save or Delete, a DbError shows a fixed text instead of the database message.
        EXPECT_FALSE(guard::run(dialogs, nullptr, c.raise, c.kind));
        if (c.told.isEmpty()) {
            EXPECT_TRUE(dialogs.asked.isEmpty());
            continue;
        }
        ASSERT_EQ(dialogs.asked.size(), 1);
        EXPECT_EQ(dialogs.lastText(), c.told);
        EXPECT_EQ(dialogs.asked[0].icon, MsgIcon::Error);

        // Past every window: the dispatch says so and counts the event as not handled.
        ScriptedDialogService last;
        // The handler would return true but throws first. dispatch catches the exception, reports
        // it once and returns false.
        EXPECT_FALSE(guard::dispatch(&last, [&] { c.raise(); return true; }));
        ASSERT_EQ(last.asked.size(), 1);
        EXPECT_TRUE(last.lastText().startsWith(guard::kEscaped));
    }
    ScriptedDialogService dialogs;
    // With nothing thrown, run returns true and dispatch passes on the handler's own result.
    EXPECT_TRUE(guard::run(dialogs, nullptr, [] {}));
    EXPECT_TRUE(guard::dispatch(&dialogs, [] { return true; }));
    // With no dialog service, dispatch still catches the exception and returns false.
    EXPECT_FALSE(guard::dispatch(nullptr, [] () -> bool { throw std::runtime_error("x"); })); // no service yet: still alive
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

// The money format here has a maximum of 65535. It accepts plain digits with at most two decimals,
// a trailing dot and surrounding spaces. It refuses values over the maximum, signs, exponents,
// extra dots, full-width digits and the ideographic full stop. The quantity format takes whole
// numbers only and refuses 1000000. A refused text yields zero.
TEST(NumericEdit, ReadsOnlyCompleteNumbersWithinTheFormat)
{
    const NumberFormat money = NumberFormat::money(Money::fromUnits(65535));
    const NumberFormat quantity = NumberFormat::quantity();
    struct Case {
        const char *text;
        const NumberFormat *format;
        bool ok;
        const char *value;
    } cases[] = {
        {"1500", &money, true, "1500"},    {"1500.5", &money, true, "1500.5"}, {"12.", &money, true, "12"},
        {" 7.25 ", &money, true, "7.25"},   {"65535", &money, true, "65535"},   {"65535.01", &money, false, "0"},
        {"abc", &money, false, "0"},        {"1500。00", &money, false, "0"},   {"1.234", &money, false, "0"},
        {"1.2.3", &money, false, "0"},      {"-5", &money, false, "0"},         {"", &money, false, "0"},
        {".", &money, false, "0"},          {"1e3", &money, false, "0"},        {"１５", &money, false, "0"},
        {"3", &quantity, true, "3"},        {"3.0", &quantity, false, "0"},     {"1000000", &quantity, false, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // ok starts at the opposite of the expected result, so the check proves that parseNumber
        // sets it in every case.
        bool ok = !c.ok;
        const Money m = parseNumber(QString::fromUtf8(c.text), *c.format, &ok);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(m, Money::parse(QString::fromLatin1(c.value)));
    }
}

TEST(NumericEdit, NeitherTypingNorPastingGetsTextIn)
{
    NumericEdit edit(NumberFormat::money(Money::fromUnits(65535)));
    // Although the whole text is selected, a refused paste leaves "10" in place rather than
    // clearing it. "1,500" is refused, so group separators are not accepted.
    for (const char *pasted : {"abc", "1500。00", "12.345", "70000", "1,500"}) {
        edit.setText(QStringLiteral("10"));
        edit.selectAll();
        edit.insert(QString::fromUtf8(pasted));
        EXPECT_EQ(edit.text(), QStringLiteral("10")) << pasted;
    }
    edit.clear();
    // Two decimals of zeros pass and read back as 1500 whole units.
    edit.insert(QStringLiteral("1500.00"));
    bool ok = false;
    EXPECT_EQ(edit.value(&ok), Money::fromUnits(1500));
    EXPECT_TRUE(ok);
}

// After install, a plain QLineEdit on the shown form refuses any paste containing NUL, tab or
// newline, in full. Spaces and CJK text still pass. A NumericEdit keeps its NumberValidator
// instead of having it replaced.
TEST(FormKeys, TextBoxesOfAShownFormRefuseControlCharacters)
{
    QDialog form;
    auto *box = new QLineEdit(&form);
    auto *number = new NumericEdit(NumberFormat::money(), &form);
    auto *l = new QVBoxLayout(&form);
    l->addWidget(box);
    l->addWidget(number);
    FormKeys::install(&form, FormKeys::Defaults);
    form.show();
    for (const QString &pasted : {QStringLiteral("IMEI\u00001"), QStringLiteral("a\tb"), QStringLiteral("x\ny")}) {
        box->clear();
        box->insert(pasted);
        EXPECT_TRUE(box->text().isEmpty()) << pasted.toStdString();
    }
    box->insert(QStringLiteral("甲 乙"));
    EXPECT_EQ(box->text(), QStringLiteral("甲 乙"));
    EXPECT_NE(dynamic_cast<const NumberValidator *>(number->validator()), nullptr); // its own rule stays
}

// The width counts QChar units, and an insert that would push the text past the width is refused
// whole. Exactly 25 characters fit. 26 characters, or 24 added to "ab", leave the box as it was.
TEST(HoldTextWidth, AnOverLongPasteIsRefusedWholeNeverCutShort)
{
    struct Case {
        QString start, pasted, shown;
    } cases[] = {
        {QString(), QString(25, QLatin1Char('1')), QString(25, QLatin1Char('1'))}, // exactly the width
        {QString(), QString(26, QLatin1Char('1')), QString()},                     // one over: nothing taken
        {QStringLiteral("ab"), QString(24, QLatin1Char('x')), QStringLiteral("ab")}, // with what is there
        {QString(), QString(10000, QChar(0x4E2D)), QString()},                     // characters, not bytes
        {QString(), QStringLiteral("中文"), QStringLiteral("中文")},
    };
    for (const Case &c : cases) {
        QLineEdit box;
        holdTextWidth(&box, 25);
        box.setText(c.start);
        // end(false) moves the cursor to the end without selecting, so the insert appends to the
        // starting text.
        box.end(false);
        box.insert(c.pasted);
        EXPECT_EQ(box.text(), c.shown) << c.pasted.size();
    }
    QLineEdit typed;
    holdTextWidth(&typed, 3);
    QTest::keyClicks(&typed, QStringLiteral("abcd"));
    EXPECT_EQ(typed.text(), QStringLiteral("abc")); // typing stops at the width
}

// Each refused paste leaves the box empty and shows a tooltip with the reason. Money and quantity
// boxes report their own rules, and a text width given as a number reports length and control
// characters.
TEST(BoxValidator, ARefusedEditSaysWhyAtTheBox)
{
    struct Case {
        const char *format; // "money", "quantity" or a text width
        QString pasted, why;
    } cases[] = {
        {"money", QStringLiteral("abc"), QStringLiteral("只能输入数字。")},
        {"money", QStringLiteral("1,500"), QStringLiteral("只能输入数字。")},
        {"money", QStringLiteral("-5"), QStringLiteral("不能为负数。")},
        {"money", QStringLiteral("1.234"), QStringLiteral("最多 2 位小数。")},
        {"money", QStringLiteral("70000"), QStringLiteral("不能大于 65535.00。")},
        {"quantity", QStringLiteral("1.5"), QStringLiteral("只能输入整数。")},
        {"5", QStringLiteral("123456"), QStringLiteral("最多 5 个字符。")},
        {"5", QStringLiteral("a\u0000b"), QStringLiteral("不能含有控制字符。")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pasted.toStdString());
        // A NumericEdit is stored as a QLineEdit, so every case drives the box through the same
        // calls.
        std::unique_ptr<QLineEdit> box;
        if (qstrcmp(c.format, "money") == 0)
            box = std::make_unique<NumericEdit>(NumberFormat::money(Money::fromUnits(65535)));
        else if (qstrcmp(c.format, "quantity") == 0)
            box = std::make_unique<NumericEdit>(NumberFormat::quantity());
        else {
            box = std::make_unique<QLineEdit>();
            holdTextWidth(box.get(), QByteArray(c.format).toInt());
        }
        box->show();
        // Hiding any tooltip first means a tooltip left over from the previous case cannot pass
        // the check.
        QToolTip::hideText();
        box->insert(c.pasted);
        EXPECT_TRUE(box->text().isEmpty());
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), c.why);
    }
}
