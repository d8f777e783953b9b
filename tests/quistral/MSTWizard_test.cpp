/*
 * Drives the MST wizard through its dispatch interface and checks what it shows and what it hands
 * back. Each test fills an MstStrings with a transform path, a base package path and a '|'-joined
 * list of further transforms. showMst passes all three by reference, so the wizard can replace
 * them, and runs a callback that presses buttons and sends keys on the live sheet before the call
 * returns. toTransforms walks from the welcome page to the list editor on the third page.
 * Callbacks that leave the sheet open queue a Yes in dialogs.messageAnswers before returning, so a
 * later exit question is answered.
 */
#include "fixture.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {
constexpr int kBaseMsi = 231;
constexpr int kBrowseBase = 229;
constexpr int kTransformList = 219;

// The three in-out strings of one call; each CComBSTR owns its BSTR, and showMst hands the wizard
// the address of each m_str so a replacement lands in these members.
struct MstStrings {
    CComBSTR mst, base, transforms;
};

// Sends only a KeyPress, with no release, and delivers it synchronously through sendEvent, so the
// widget has reacted by the time this returns.
void key(QWidget *w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(w, &press);
}

// Returns every row's text, including the empty spare line that the list editor keeps at the end.
QStringList lines(QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The sheet's buttons are found by an object name equal to their numeric id.
bool nextEnabled(CKRPropertySheetEx *sheet)
{
    return sheet->findChild<QWidget *>(QString::number(ID_WIZNEXT))->isEnabled();
}
} // namespace

class MstTest : public WizardTest {
protected:
    // ShowMSTWizard through dispatch with the three in-out strings.
    int showMst(MstStrings &s, std::function<void(CKRPropertySheetEx *)> during, HRESULT *hrOut = nullptr)
    {
        CComPtr<IDispatch> wizard;
        EXPECT_EQ(create(&wizard), S_OK);
        VARIANT args[3];
        // DISPPARAMS holds arguments right to left, so the transform list sits in slot 0 and the
        // mst path, the first parameter, in slot 2.
        BSTR *refs[] = {&s.transforms.m_str, &s.base.m_str, &s.mst.m_str}; // last first
        for (int i = 0; i < 3; ++i) {
            VariantInit(&args[i]);
            // VT_BYREF lets the callee free and replace each BSTR; the cancel test compares the
            // m_str pointers to prove nothing was replaced.
            args[i].vt = VT_BSTR | VT_BYREF;
            args[i].pbstrVal = refs[i];
        }
        // No named arguments, three positional ones.
        DISPPARAMS params{args, nullptr, 3, 0};
        CComVariant result;
        const HRESULT hr = runWizard(
            [&] { return wizard->Invoke(2, GUID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr); },
            during);
        if (hrOut)
            *hrOut = hr;
        EXPECT_EQ(hr, S_OK);
        // Anything other than a VT_I4 result maps to -1, so a test expecting 0 (cancelled) or 1
        // (finished) fails visibly instead of reading a stale value.
        return result.vt == VT_I4 ? result.lVal : -1;
    }

    // On to the Additional Transforms page; its list.
    static QListWidget *toTransforms(CKRPropertySheetEx *sheet)
    {
        // Two Next presses go from welcome (index 0) through the information page (1) to the
        // transforms page (2).
        sheet->PressButton(ID_WIZNEXT);
        sheet->PressButton(ID_WIZNEXT);
        EXPECT_EQ(sheet->GetActiveIndex(), 2);
        return qobject_cast<QListWidget *>(sheet->GetActivePage()->GetDlgItem(kTransformList));
    }
};

TEST_F(MstTest, CancelKeepsTheStringsAndFinishReplacesThem)
{
    MstStrings s{CComBSTR("/t/a.mst"), CComBSTR("/p/base.msi"), CComBSTR("/t/x.mst|/t/y.mst")};
    const BSTR before[] = {s.mst.m_str, s.base.m_str, s.transforms.m_str};
    // Cancel asks whether to exit; this Yes lets it close.
    dialogs.messageAnswers = {IDYES};
    EXPECT_EQ(showMst(s, [&](CKRPropertySheetEx *sheet) {
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Open MST Wizard"));
        sheet->PressButton(IDCANCEL);
    }), 0);
    // Pointer equality, not just equal text: a cancelled wizard must leave every BSTR untouched.
    EXPECT_EQ(s.mst.m_str, before[0]);
    EXPECT_EQ(s.base.m_str, before[1]);
    EXPECT_EQ(s.transforms.m_str, before[2]);
    EXPECT_EQ(s.base.ansi(), "/p/base.msi");

    // The second run reuses the same strings and shows that Finish replaces them with the page
    // contents.
    EXPECT_EQ(showMst(s, [&](CKRPropertySheetEx *sheet) {
        sheet->PressButton(ID_WIZNEXT);
        CKRPropertyPageEx *info = sheet->GetActivePage();
        EXPECT_EQ(qobject_cast<QLabel *>(info->GetDlgItem(232))->text(), QStringLiteral("/t/a.mst"));
        EXPECT_EQ(text(info, kBaseMsi), QStringLiteral("/p/base.msi"));
        setText(info, kBaseMsi, "/p/other.msi");
        QListWidget *list = toTransforms(sheet);
        // "/t/x.mst|/t/y.mst" splits into two lines plus the empty spare line.
        EXPECT_EQ(lines(list), QStringList({"/t/x.mst", "/t/y.mst", ""}));
        sheet->PressButton(ID_WIZFINISH);
    }), 1);
    EXPECT_EQ(s.mst.ansi(), "/t/a.mst");
    // The base path typed on the information page is what comes back.
    EXPECT_EQ(s.base.ansi(), "/p/other.msi");
    EXPECT_EQ(s.transforms.ansi(), "/t/x.mst|/t/y.mst");
    EXPECT_FALSE(called("ObjMgr")) << "no host object is used";
}

TEST_F(MstTest, TransformListRoundTrips)
{
    struct Case {
        const char *given;
        QStringList shown;
        const char *returned;
    } cases[] = {
        {"", {""}, ""},
        {"a||b|", {"a", "", "b", ""}, "a|b"},
        {"a|b", {"a", "b", ""}, "a|b"},
    };
    for (const Case &c : cases) {
        MstStrings s{CComBSTR("m.mst"), CComBSTR("c:\\b.msi"), CComBSTR(c.given)};
        EXPECT_EQ(showMst(s, [&](CKRPropertySheetEx *sheet) {
            EXPECT_EQ(lines(toTransforms(sheet)), c.shown) << c.given;
            sheet->PressButton(ID_WIZFINISH);
        }), 1);
        EXPECT_EQ(s.transforms.ansi(), c.returned) << c.given;
    }
}

// Each row types a base path and expects Next enabled only for accepted ones. The table shows
// surrounding whitespace being ignored, a drive needing a letter ("1:\\x" fails, "c:" passes), a
// bare "cx" failing while "c" passes, and doubled separators failing except a leading "\\" that is
// followed by a server name not starting with a digit. For "/"-rooted paths, a backslash, ':' or
// '|' fails.
TEST_F(MstTest, NextOnlyForAWellFormedBasePath)
{
    struct Case {
        const char *path;
        bool ok;
    } cases[] = {
        {"c", true},           {"C\\x", true},         {"C:\\a\\\\b", false},  {"C:\\a?b", false},
        {"\\\\1server", false}, {"\\\\", false},        {"\\\\srv\\share", true}, {"c:", true},
        {"1:\\x", false},      {"cx", false},          {"", false},            {" \t c:\\x.msi\n", true},
        {"C:x", true},         {"/", true},            {"/opt/a.msi", true},   {"//opt", false},
        {"/opt//a", false},    {"/opt\\a", false},     {"/opt/a:b", false},    {"/opt/a|b", false},
    };
    MstStrings s{CComBSTR("m.mst"), CComBSTR(""), CComBSTR("")};
    showMst(s, [&](CKRPropertySheetEx *sheet) {
        sheet->PressButton(ID_WIZNEXT);
        CKRPropertyPageEx *info = sheet->GetActivePage();
        // The base string starts empty, so Next must be off before any typing.
        EXPECT_FALSE(nextEnabled(sheet)) << "empty at first";
        for (const Case &c : cases) {
            setText(info, kBaseMsi, c.path);
            EXPECT_EQ(nextEnabled(sheet), c.ok) << c.path;
        }
        dialogs.messageAnswers = {IDYES};
    });
}

TEST_F(MstTest, BrowsingForTheBasePackageAndForATransform)
{
    // Answers are consumed in order: the first by the base-package browse, the second by the
    // transform browse.
    dialogs.openFileAnswers = {QStringLiteral("/p/chosen.msi"), QStringLiteral("patch")};
    MstStrings s{CComBSTR("m.mst"), CComBSTR("/p/start.msi"), CComBSTR("")};
    showMst(s, [&](CKRPropertySheetEx *sheet) {
        sheet->PressButton(ID_WIZNEXT);
        CKRPropertyPageEx *info = sheet->GetActivePage();
        qobject_cast<QPushButton *>(info->GetDlgItem(kBrowseBase))->click();
        EXPECT_EQ(text(info, kBaseMsi), QStringLiteral("/p/chosen.msi"));
        EXPECT_TRUE(nextEnabled(sheet));

        QListWidget *list = toTransforms(sheet);
        list->setFocus();
        // Insert opens a new line in place with an edit and a "..." browse button as its children.
        key(list, Qt::Key_Insert);
        auto *browse = list->findChild<QPushButton *>("browse");
        ASSERT_NE(browse, nullptr);
        auto *edit = list->findChild<QLineEdit *>("inPlaceEdit");
        ASSERT_NE(edit, nullptr);
        key(edit, Qt::Key_F2); // presses "..."
        // "patch" came back without an extension and got the default ".mst" appended; the whole
        // text is selected for retyping.
        EXPECT_EQ(edit->text(), QStringLiteral("patch.mst"));
        EXPECT_EQ(edit->selectedText(), QStringLiteral("patch.mst"));
        // Return commits the new line, so Finish returns it as the only transform.
        key(edit, Qt::Key_Return);
        sheet->PressButton(ID_WIZFINISH);
    });
    // Exactly one file request per browse; more would mean a browse opened a dialog twice.
    ASSERT_EQ(dialogs.fileRequests.size(), 2u);
    const auto &base = dialogs.fileRequests[0];
    EXPECT_EQ(base.title, QString());
    EXPECT_EQ(base.filter, QStringLiteral("MSI Database Files (*.MSI)|*.msi||"));
    // The base browse starts from the current base path, while a new, empty transform line gives
    // no start path.
    EXPECT_EQ(base.initialPath, QStringLiteral("/p/start.msi"));
    EXPECT_EQ(base.defaultExtension, QStringLiteral("msi"));
    EXPECT_TRUE(base.mustExist);
    EXPECT_TRUE(base.hideReadOnly);
    const auto &mst = dialogs.fileRequests[1];
    EXPECT_EQ(mst.filter, QStringLiteral("Transform Files (*.MST)|*.mst||"));
    EXPECT_EQ(mst.defaultExtension, QStringLiteral("mst"));
    EXPECT_EQ(mst.initialPath, QString());
    EXPECT_EQ(s.base.ansi(), "/p/chosen.msi");
    EXPECT_EQ(s.transforms.ansi(), "patch.mst");
}

// Keys on the transform list and the lines they leave.
TEST_F(MstTest, ListEditorKeys)
{
    using Step = std::function<void(QListWidget *)>;
    // Builds a step that sends a key to the list itself.
    auto onList = [](int k, Qt::KeyboardModifiers m = Qt::NoModifier, QString t = {}) {
        return Step([=](QListWidget *list) { key(list, k, m, t); });
    };
    // Builds a step for the open in-place edit; k == 0 means insert the text directly instead of
    // sending a key.
    auto onEdit = [](int k, QString t = {}) {
        return Step([=](QListWidget *list) {
            auto *edit = list->findChild<QLineEdit *>("inPlaceEdit");
            ASSERT_NE(edit, nullptr) << "no edit open";
            if (k == 0)
                edit->insert(t);
            else
                key(edit, k, Qt::NoModifier, t);
        });
    };
    auto select = [](int row) { return Step([=](QListWidget *list) { list->setCurrentRow(row); }); };
    // Assumes an edit is open; cases use it only after F2.
    auto clear = Step([](QListWidget *list) { list->findChild<QLineEdit *>("inPlaceEdit")->clear(); });
    struct Case {
        const char *what;
        const char *given;
        std::vector<Step> steps;
        QStringList lines;
        // Checked only while the edit is visible, since the edit can still exist after it is
        // closed.
        QString editText; // the open edit's text, "-" when none is open
    } cases[] = {
        {"typing a letter starts the edit with it", "x", {select(0), onList(Qt::Key_A, {}, "a")}, {"x", ""}, "a"},
        {"typing ? starts an empty edit", "x", {select(0), onList(Qt::Key_Question, {}, "?")}, {"x", ""}, ""},
        {"other characters are dropped", "x", {select(0), onList(Qt::Key_Comma, {}, ",")}, {"x", ""}, "-"},
        {"typing on the spare line adds a line and a spare", "x",
         {select(1), onList(Qt::Key_B, {}, "b"), onEdit(0, "c "), onEdit(Qt::Key_Return)}, {"x", "bc", ""}, "-"},
        {"clearing a line removes it", "x|y", {select(0), onList(Qt::Key_F2), clear, onEdit(Qt::Key_Return)},
         {"y", ""}, "-"},
        {"Escape after New removes the new line", "x", {onList(Qt::Key_Insert), onEdit(0, "n"), onEdit(Qt::Key_Escape)},
         {"x", ""}, "-"},
        {"New edits above the spare line", "x", {onList(Qt::Key_Insert), onEdit(0, "n"), onEdit(Qt::Key_Return)},
         {"x", "n", ""}, "-"},
        {"Escape keeps an edited line", "x", {select(0), onList(Qt::Key_F2), clear, onEdit(Qt::Key_Escape)},
         {"x", ""}, "-"},
        {"Delete on the spare line does nothing", "x", {select(1), onList(Qt::Key_Delete)}, {"x", ""}, "-"},
        {"Delete removes the selected line", "x|y", {select(0), onList(Qt::Key_Delete)}, {"y", ""}, "-"},
        {"Alt+Down and Alt+Up move a line", "x|y|z",
         {select(0), onList(Qt::Key_Down, Qt::AltModifier), onList(Qt::Key_Down, Qt::AltModifier)},
         {"y", "z", "x", ""}, "-"},
        {"nothing moves below the spare line", "x|y", {select(1), onList(Qt::Key_Down, Qt::AltModifier)},
         {"x", "y", ""}, "-"},
        {"Down ends the edit and moves on", "x|y",
         {select(0), onList(Qt::Key_F2), onEdit(0, "2"), onEdit(Qt::Key_Down)}, {"x2", "y", ""}, "-"},
    };
    for (const Case &c : cases) {
        MstStrings s{CComBSTR("m.mst"), CComBSTR("c:\\b.msi"), CComBSTR(c.given)};
        showMst(s, [&](CKRPropertySheetEx *sheet) {
            QListWidget *list = toTransforms(sheet);
            // Every case runs with item data on the first line, so edits and moves happen on lines
            // that carry data.
            list->item(0)->setData(Qt::UserRole, QStringLiteral("data of first"));
            list->setFocus();
            for (const Step &step : c.steps)
                step(list);
            EXPECT_EQ(lines(list).join('|').toStdString(), c.lines.join('|').toStdString()) << c.what;
            auto *edit = list->findChild<QLineEdit *>("inPlaceEdit");
            const bool open = edit && edit->isVisible();
            EXPECT_EQ(open ? edit->text() : QStringLiteral("-"), c.editText) << c.what;
            // Queued last so the steps above cannot use up the answer meant for the exit question.
            dialogs.messageAnswers = {IDYES};
        });
    }
}

TEST_F(MstTest, LabelsLeadToTheBasePackageAndTabLeavesTheList)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        const char *reached; // the page's control that gets the focus
    } cases[] = {{Qt::Key_Tab, Qt::NoModifier, "New"}, {Qt::Key_Backtab, Qt::ShiftModifier, "Move Down"}};
    for (const Case &c : cases) {
        MstStrings s{CComBSTR("m.mst"), CComBSTR("c:\\b.msi"), CComBSTR("x|y")};
        showMst(s, [&](CKRPropertySheetEx *sheet) {
            sheet->PressButton(ID_WIZNEXT);
            CKRPropertyPageEx *info = sheet->GetActivePage();
            // 232 only shows the transform: both labels lead to the base package.
            EXPECT_EQ(buddyOf(info, "&MST File Name"), info->GetDlgItem(kBaseMsi));
            EXPECT_EQ(buddyOf(info, "&Base MSI File Name"), info->GetDlgItem(kBaseMsi));

            sheet->PressButton(ID_WIZNEXT);
            auto *list = qobject_cast<QListWidget *>(sheet->GetActivePage()->GetDlgItem(kTransformList));
            ASSERT_NE(list, nullptr);
            // Arriving on the page must leave the list unselected; F2 below acts on the row set
            // explicitly.
            EXPECT_TRUE(list->selectedItems().isEmpty()) << "attaching selects no line";
            list->setFocus();
            list->setCurrentRow(1);
            key(list, Qt::Key_F2);
            auto *edit = list->findChild<QLineEdit *>("inPlaceEdit");
            ASSERT_NE(edit, nullptr);
            edit->insert("2");
            key(edit, c.key, c.mods);
            // Tab or Shift+Tab commits "y2" just as Return would, and the edit hides.
            EXPECT_EQ(lines(list), QStringList({"x", "y2", ""})) << "the edit ends as with Enter";
            EXPECT_FALSE(edit->isVisible());
            QWidget *focus = sheet->focusWidget();
            ASSERT_NE(focus, nullptr);
            EXPECT_EQ(focus->objectName().toStdString(), c.reached) << c.key;
            // Focus must stay on this page, not jump to the sheet's own buttons.
            EXPECT_TRUE(sheet->GetActivePage()->isAncestorOf(focus)) << c.key;
            dialogs.messageAnswers = {IDYES};
        });
    }
}

TEST_F(MstTest, MovesKeepItemDataAndButtonsHaveTips)
{
    MstStrings s{CComBSTR("m.mst"), CComBSTR("c:\\b.msi"), CComBSTR("x|y")};
    showMst(s, [&](CKRPropertySheetEx *sheet) {
        QListWidget *list = toTransforms(sheet);
        // 42 marks the first line so the move and the rename can be checked for keeping it.
        list->item(0)->setData(Qt::UserRole, 42);
        list->setCurrentRow(0);
        auto *strip = sheet->GetActivePage()->findChild<QWidget *>("listEditorStrip");
        ASSERT_NE(strip, nullptr);
        const char *names[] = {"New", "Delete", "Move Up", "Move Down"};
        const char *tips[] = {"New (Insert)", "Delete (Delete)", "Move Up (Alt+Up Arrow)", "Move Down (Alt+Down Arrow)"};
        int lastX = -1;
        // Each strip button has a fixed 22x20 size and a tooltip naming its shortcut, and each
        // lies to the right of the one before.
        for (int i = 0; i < 4; ++i) {
            auto *b = strip->findChild<QAbstractButton *>(names[i]);
            ASSERT_NE(b, nullptr) << names[i];
            EXPECT_EQ(b->toolTip(), QString::fromLatin1(tips[i]));
            EXPECT_EQ(b->size(), QSize(22, 20));
            EXPECT_GT(b->x(), lastX) << "left to right";
            lastX = b->x();
        }
        EXPECT_LT(strip->y(), list->y()) << "the strip sits above the list";
        // Moving "x" down swaps it with "y"; its item data travels with it to row 1.
        strip->findChild<QAbstractButton *>("Move Down")->click();
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("x"));
        EXPECT_EQ(list->item(1)->data(Qt::UserRole).toInt(), 42);
        // F2 edits the current row, which followed the moved line to 1.
        key(list, Qt::Key_F2);
        auto *edit = list->findChild<QLineEdit *>("inPlaceEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText("renamed");
        key(edit, Qt::Key_Return);
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("renamed"));
        EXPECT_EQ(list->item(1)->data(Qt::UserRole).toInt(), 42) << "Enter keeps the item data";
        EXPECT_EQ(list->currentRow(), 1);
        dialogs.messageAnswers = {IDYES};
    });
}

TEST_F(MstTest, PagesShowTheirHeadersHelpAndTitleFont)
{
    MstStrings s{CComBSTR("m.mst"), CComBSTR("c:\\b.msi"), CComBSTR("")};
    showMst(s, [&](CKRPropertySheetEx *sheet) {
        CKRPropertyPageEx *welcome = sheet->GetActivePage();
        auto *title = qobject_cast<QLabel *>(welcome->GetDlgItem(201));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QStringLiteral("Welcome to the MST Wizard"));
        EXPECT_EQ(title->font().family(), QStringLiteral("Tahoma"));
        // A 12-point font stored as pixels: at 96 dpi, 12 * 96 / 72 = 16.
        EXPECT_EQ(title->font().pixelSize(), 12 * title->logicalDpiY() / 72);
        EXPECT_EQ(qobject_cast<QLabel *>(welcome->GetDlgItem(227))->text(),
                  QStringLiteral("You can also apply additional transforms to your base MSI before editing."));
        // Each page asks for its own help topic, collected below from dialogs.asked.
        sheet->PressButton(IDHELP);
        sheet->PressButton(ID_WIZNEXT);
        EXPECT_EQ(sheet->findChild<QLabel *>("headerTitle")->text(), QStringLiteral("Transform Information"));
        EXPECT_EQ(sheet->findChild<QLabel *>("headerSubtitle")->text(),
                  QStringLiteral("Specify the name of the base MSI file"));
        sheet->PressButton(IDHELP);
        sheet->PressButton(ID_WIZNEXT);
        EXPECT_EQ(sheet->findChild<QLabel *>("headerTitle")->text(), QStringLiteral("Additional Transforms"));
        EXPECT_EQ(sheet->findChild<QLabel *>("headerSubtitle")->text(),
                  QStringLiteral("Specify additional transforms to apply before editing the MSI file"));
        auto *strip = sheet->GetActivePage()->findChild<QWidget *>("listEditorStrip");
        ASSERT_NE(strip, nullptr);
        EXPECT_NE(strip->findChild<QLabel *>(), nullptr);
        EXPECT_EQ(strip->findChild<QLabel *>()->text(),
                  QStringLiteral("Provide a list of additional transforms to be applied."));
        sheet->PressButton(IDHELP);
        sheet->PressButton(IDCANCEL); // asks; the fake answers No
        // No answer is queued, so the exit question gets No and the sheet stays open.
        EXPECT_TRUE(sheet->isVisible());
    });
    QStringList topics;
    for (const auto &q : dialogs.asked)
        if (q.kind == QLatin1String("help"))
            topics << q.text;
    // Exactly one help request per page, in page order.
    EXPECT_EQ(topics, QStringList({"IWizMSTWelcome.htm", "IWizMSTInfo.htm", "IWizMSTAddl.htm"}));
    // The exit question is the only message box the whole run shows.
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_TRUE(dialogs.messages()[0].text.startsWith("If you exit the wizard now"));
}
