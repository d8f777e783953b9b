/*
 * Drives CKRPropertySheetEx and CKRPropertyPageEx through real modal runs and checks the exact
 * order of the page callbacks. TestModule supplies string and dialog resources by id, the fixture
 * makes it current through CTModuleState, and FakeDialogs catches help requests. Every Page
 * appends "name event" lines to the shared g_log, so a test compares the whole callback sequence
 * across pages. Each test gives runModal the DoModal call and a lambda that receives the shown
 * sheet widget and drives it by tabs, buttons, keys or close.
 */
#include "plinth/dlgbuild.h"
#include "plinth/module.h"
#include "plinth/propsheet.h"

#include "fakedialogs.h"
#include "modal.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// One log shared by all pages, so a single vector shows how their callbacks interleave. The
// fixture constructor clears it before each test.
std::vector<std::string> g_log;

// Page 101 gets checkbox 202 and a label with no id. The doubled && is expected to show as one &,
// which the command test checks.
void buildA(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    plinth::dlg::checkBox(v, 202, QStringLiteral("&Help window on top"));
    plinth::dlg::label(v, plinth::dlg::kNoId, QStringLiteral("Build && Run"));
}

// Dialog 102 has only checkbox 300.
void buildB(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    plinth::dlg::checkBox(v, 300, QStringLiteral("B"));
}

class TestModule : public CTModule {
public:
    TestModule()
    {
        // String 1 becomes the sheet caption, string 5 a page tab caption and string 6 a wizard
        // header title. A page given a caption id shows that string on its tab instead of its
        // dialog's caption: tab 1 reads "Second", not "Ignored caption".
        m_resources.strings = {{1, "Options"}, {5, "Second"}, {6, "Header title"}};
        m_resources.dialogs = {{101, {"First", &buildA}}, {102, {"Ignored caption", &buildB}}};
    }
};

// Logs each overridden callback. refuseLeave blocks leaving the page, refuseCancel blocks
// cancelling, and a nonzero endWith ends the wizard from Next with that result.
class Page : public CKRPropertyPageEx {
public:
    Page(const char *name, unsigned dialog, unsigned caption = 0, unsigned title = 0)
        : CKRPropertyPageEx(dialog, caption, title), m_name(name)
    {
    }
    BOOL OnInitDialog() override
    {
        CKRPropertyPageEx::OnInitDialog();
        log("init");
        // A page is only initialised once it sits inside a sheet.
        EXPECT_NE(GetParentSheet(), nullptr);
        return TRUE;
    }
    BOOL OnSetActive() override { return log("set"), CKRPropertyPageEx::OnSetActive(); }
    BOOL OnKillActive() override
    {
        log("kill");
        // Returning FALSE keeps this page active; the tests check that both a tab change and OK
        // are blocked by it.
        return refuseLeave ? FALSE : CKRPropertyPageEx::OnKillActive();
    }
    void OnOK() override { log("ok"); }
    void OnCancel() override { log("cancel"); }
    BOOL OnCommand(unsigned id, int code) override
    {
        log("cmd " + std::to_string(id) + "/" + std::to_string(code));
        return TRUE;
    }
    BOOL OnWizardFinish() override { return log("finish"), TRUE; }
    long OnWizardNext() override
    {
        log("next");
        // With endWith left at 0, the page advances normally.
        if (!endWith)
            return CKRPropertyPageEx::OnWizardNext();
        // The page ends the sheet from inside OnWizardNext and returns -1 so the move is not made,
        // which is why page B is never created.
        GetParentSheet()->EndDialog(endWith);
        return -1;
    }
    BOOL OnQueryCancel() override
    {
        log("query");
        return refuseCancel ? FALSE : TRUE;
    }
    // The sheet's Help button asks the active page for this topic. The command test expects
    // exactly this string to reach FakeDialogs.
    QString GetHelpTopic() const override { return QStringLiteral("IDlgOptions.htm"); }
    bool refuseLeave = false;
    bool refuseCancel = false;
    int endWith = 0;

private:
    void log(const std::string &what) { g_log.push_back(m_name + " " + what); }
    std::string m_name;
};

class Sheet : public CKRPropertySheetEx {
public:
    // Caption string 1. PSH_NOAPPLYNOW removes the Apply button, whose absence the first test
    // checks.
    Sheet() : CKRPropertySheetEx(1) { m_dwFlags |= PSH_NOAPPLYNOW; }
    void OnFinalRelease() override {}
};

class PropertySheet : public ::testing::Test {
protected:
    // module is declared before state, and members are built in declaration order, so module
    // exists when state takes its address. dialogs installs the fake service for the test's
    // lifetime.
    PropertySheet() : state(&module) { g_log.clear(); }
    TestModule module;
    CTModuleState state;
    FakeDialogs dialogs;
};

// Sheet buttons are found by object name, which is their numeric command id.
QPushButton *button(QWidget *sheet, int id)
{
    return sheet->findChild<QPushButton *>(QString::number(id));
}

} // namespace

// Tabs follow AddPage order, and a repeated AddPage is ignored. Pages are created only when shown:
// C is initialised when its tab is picked and B never is, so OK reaches OnOK on A and C only, in
// page order.
TEST_F(PropertySheet, PagesInAddOrderAndOkReachesOnlyShownPages)
{
    Sheet sheet;
    // b's caption id 5 overrides its dialog's caption. c shares dialog 102 but is a separate page.
    Page a("A", 101), b("B", 102, 5), c("C", 102);
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    sheet.AddPage(&c);
    sheet.AddPage(&a); // no duplicates
    EXPECT_EQ(sheet.GetPageCount(), 3);
    EXPECT_EQ(a.GetHWND(), nullptr) << "no window before the sheet shows";

    const int result = runModal([&] { return sheet.DoModal(); }, [&](QWidget *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Options"));
        auto *tabs = w->findChild<QTabBar *>();
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->count(), 3);
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("First"));
        EXPECT_EQ(tabs->tabText(1), QStringLiteral("Second"));
        EXPECT_EQ(button(w, ID_APPLY_NOW), nullptr);
        ASSERT_NE(button(w, IDHELP), nullptr);
        EXPECT_NE(a.GetDlgItem(202), nullptr);
        // Going to tab 2 and back to 0 logs "A kill, C init, C set, C kill, A set". B's tab is
        // skipped, so B gets no callbacks.
        tabs->setCurrentIndex(2);
        tabs->setCurrentIndex(0);
        button(w, IDOK)->click();
    });
    EXPECT_EQ(result, IDOK);
    const std::vector<std::string> expected = {"A init", "A set", "A kill", "C init", "C set",
                                               "C kill", "A set", "A kill", "A ok", "C ok"};
    EXPECT_EQ(g_log, expected);
    // The page windows are destroyed when DoModal returns.
    EXPECT_FALSE(a.IsCreated()) << "the windows go with the dialog";
}

// With A refusing to leave, neither a tab switch nor OK gets past A's OnKillActive. Cancel then
// goes to OnQueryCancel and OnCancel with no further kill.
TEST_F(PropertySheet, CancelWritesNothingAndRefusedLeaveKeepsThePage)
{
    Sheet sheet;
    Page a("A", 101), b("B", 102);
    a.refuseLeave = true;
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    const int result = runModal([&] { return sheet.DoModal(); }, [&](QWidget *w) {
        auto *tabs = w->findChild<QTabBar *>();
        tabs->setCurrentIndex(1);
        // The tab bar snaps back to A's tab.
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        button(w, IDOK)->click(); // refused too: stays open
        EXPECT_TRUE(w->isVisible());
        button(w, IDCANCEL)->click();
    });
    EXPECT_EQ(result, IDCANCEL);
    const std::vector<std::string> expected = {"A init", "A set", "A kill", "A kill", "A query", "A cancel"};
    EXPECT_EQ(g_log, expected);
}

// Clicking box 202 reaches the page's OnCommand with id 202 and code 0, so it is logged third,
// after init and set. Help passes GetHelpTopic to the dialog service as the only recorded
// question.
TEST_F(PropertySheet, ControlsReportCommandsAndHelpOpensTheTopic)
{
    Sheet sheet;
    Page a("A", 101);
    sheet.AddPage(&a);
    runModal([&] { return sheet.DoModal(); }, [&](QWidget *w) {
        auto *box = qobject_cast<QCheckBox *>(a.GetDlgItem(202));
        ASSERT_NE(box, nullptr);
        box->click();
        auto *label = w->findChild<QLabel *>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QStringLiteral("Build & Run"));
        button(w, IDHELP)->click();
        button(w, IDCANCEL)->click();
    });
    EXPECT_EQ(g_log[2], "A cmd 202/0");
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].text, QStringLiteral("IDlgOptions.htm"));
}

// Showing the same sheet twice recreates its pages, so OnInitDialog runs again in the second
// round.
TEST_F(PropertySheet, ShownAgainAfterClosingStartsFresh)
{
    Sheet sheet;
    Page a("A", 101);
    sheet.AddPage(&a);
    for (int round = 0; round < 2; ++round)
        runModal([&] { return sheet.DoModal(); }, [&](QWidget *w) { button(w, IDOK)->click(); });
    const std::vector<std::string> expected = {"A init", "A set", "A kill", "A ok",
                                               "A init", "A set", "A kill", "A ok"};
    EXPECT_EQ(g_log, expected);
}

// In wizard mode there is no tab bar, and the page's title id 6 fills the headerTitle label. Next,
// Back and Finish move the active index, and Finish ends the run with ID_WIZFINISH after
// OnWizardFinish on the active page A.
TEST_F(PropertySheet, WizardWalksPagesAndFinishes)
{
    Sheet sheet;
    sheet.SetWizardMode();
    Page a("A", 101, 0, 6), b("B", 102);
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    const int result = runModal([&] { return sheet.DoModal(); }, [&](QWidget *w) {
        EXPECT_EQ(w->findChild<QTabBar *>(), nullptr);
        auto *title = w->findChild<QLabel *>(QStringLiteral("headerTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QStringLiteral("Header title"));
        button(w, ID_WIZNEXT)->click();
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        // Back and Finish are enabled explicitly before they are pressed.
        sheet.SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
        button(w, ID_WIZBACK)->click();
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        sheet.SetWizardButtons(PSWIZB_NEXT | PSWIZB_FINISH);
        button(w, ID_WIZFINISH)->click();
    });
    EXPECT_EQ(result, ID_WIZFINISH);
    EXPECT_EQ(result, 12325);
    EXPECT_EQ(g_log.back(), "A finish");
}

// A sheet with no pages returns -1 from DoModal, so no modal run is needed here.
TEST_F(PropertySheet, EmptySheetDoesNotShow)
{
    Sheet sheet;
    EXPECT_EQ(sheet.DoModal(), -1);
}

// The Cancel button, Esc and closing the window all go through the active page's OnQueryCancel.
// While it refuses, the sheet stays open. Once it allows, OnCancel runs and DoModal returns
// IDCANCEL, and no kill is logged on this path.
TEST_F(PropertySheet, CancelEscAndCloseAskTheActivePage)
{
    enum Way { CancelButton, EscKey, CloseWindow };
    struct Case {
        const char *what;
        Way way;
    } cases[] = {{"Cancel", CancelButton}, {"Esc", EscKey}, {"close", CloseWindow}};
    for (const Case &c : cases) {
        // Each case builds its own sheet and page and clears the log, so the expected sequence
        // holds for each case.
        g_log.clear();
        Sheet sheet;
        Page a("A", 101);
        sheet.AddPage(&a);
        const int result = runModal([&] { return sheet.DoModal(); }, [&](QWidget *w) {
            auto act = [&] {
                if (c.way == CancelButton) {
                    button(w, IDCANCEL)->click();
                } else if (c.way == EscKey) {
                    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(w, &esc);
                } else {
                    w->close();
                }
            };
            // Refuse first, then allow, so each way is checked for both outcomes within one run.
            a.refuseCancel = true;
            act();
            EXPECT_TRUE(w->isVisible()) << c.what << ": refused, the sheet stays";
            a.refuseCancel = false;
            act();
            EXPECT_FALSE(w->isVisible()) << c.what;
        });
        EXPECT_EQ(result, IDCANCEL) << c.what;
        const std::vector<std::string> expected = {"A init", "A set", "A query", "A query", "A cancel"};
        EXPECT_EQ(g_log, expected) << c.what;
    }
}

// A's OnWizardNext ends the dialog itself, so the log stops at "A next" and B is never created.
TEST_F(PropertySheet, PageEndsTheWizardWithAResult)
{
    Sheet sheet;
    sheet.SetWizardMode();
    Page a("A", 101), b("B", 102);
    a.endWith = ID_WIZFINISH;
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    const int result = runModal([&] { return sheet.DoModal(); }, [&](QWidget *w) {
        button(w, ID_WIZNEXT)->click();
    });
    EXPECT_EQ(result, ID_WIZFINISH);
    EXPECT_FALSE(b.IsCreated());
    const std::vector<std::string> expected = {"A init", "A set", "A next"};
    EXPECT_EQ(g_log, expected);
}

// A bitmap id passed to Construct becomes the wizard's header image, and the title set by SetTitle
// holds for both runs of the same sheet.
TEST_F(PropertySheet, HeaderBitmapAndATitleThatOutlivesTheRun)
{
    QTemporaryDir dir;
    const QString art = dir.filePath("header.png");
    // The 495-pixel width lets the check below confirm the header shows this very file.
    QPixmap pixels(495, 62);
    pixels.fill(Qt::blue);
    ASSERT_TRUE(pixels.save(art));
    const QByteArray artPath = art.toUtf8();
    module.resources().bitmaps[209] = artPath.constData();

    Sheet sheet;
    sheet.Construct(1, nullptr, 0, 0, nullptr, 209);
    sheet.SetWizardMode();
    sheet.SetTitle(QStringLiteral("Open MST Wizard"));
    Page a("A", 101, 0, 6);
    sheet.AddPage(&a);
    for (int round = 0; round < 2; ++round)
        runModal([&] { return sheet.DoModal(); }, [&](QWidget *w) {
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Open MST Wizard")) << round;
            auto *header = w->findChild<QLabel *>(QStringLiteral("headerBitmap"));
            ASSERT_NE(header, nullptr);
            EXPECT_EQ(header->pixmap().width(), 495);
            // Ends the run from outside any page.
            sheet.done(IDCANCEL);
        });
    module.resources().bitmaps.erase(209);
}
