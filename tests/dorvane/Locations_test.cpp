// The two location pages check their folders whenever they are left.
#include "fixture.h"

#include "resource.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTabBar>

namespace
{

// Passes the resource id as unsigned because that is the type GetEditControl takes; the tests
// treat the returned edit as present for every id they use.
QLineEdit *editOf(CKRPropertyPageEx *page, int id)
{
    return page->GetEditControl(unsigned(id));
}

// Keeps only the text of each recorded question, in the order asked, so a whole run of messages
// can be compared against one QStringList without looking at types or initial folders.
QStringList texts(const std::vector<FakeDialogs::Question> &questions)
{
    QStringList out;
    for (const auto &q : questions)
        out << q.text;
    return out;
}

} // namespace

// Each test starts with a real folder on disk stored as ProjectLocation, so a case can show
// whether OK replaced it or left it alone by comparing against stored.
class LocationPages : public OptionsTest
{
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        stored = dir.filePath("stored");
        QDir().mkpath(stored);
        host->setValue("ProjectLocation", stored);
    }
    QString stored;
};

TEST_F(LocationPages, FileLocationsLeavingCheck)
{
    const QString existing = dir.filePath("exists");
    QDir().mkpath(existing);
    const QString missing = dir.filePath("missing");
    struct Case {
        QString project, dialogs;
        std::deque<int> answers;
        std::map<QString, bool> valid, created;
        QStringList messages;
        bool leaves;
        QString written; // ProjectLocation after OK, when it leaves
    } cases[] = {
        // Blanks and trailing separators go; the folder exists.
        {"  " + existing + "/ ", "", {}, {}, {}, {}, true, existing},
        {"", "", {}, {}, {}, {"Please enter a valid project location."}, false, {}},
        {"   ", "", {}, {}, {}, {"Please enter a valid project location."}, false, {}},
        {"relative/path", "", {}, {}, {}, {"'relative/path' is not a valid path."}, false, {}},
        // A drive root keeps its backslash; a longer folder loses it.
        {"C:\\",
         "",
         {IDNO},
         {{"C:\\", true}},
         {},
         {"The path 'C:\\' does not exist would you like to create it?"},
         true,
         stored},
        {" D:\\Setups\\ ",
         "",
         {IDNO},
         {{"D:\\Setups", true}},
         {},
         {"The path 'D:\\Setups' does not exist would you like to create it?"},
         true,
         stored},
        {missing,
         "",
         {IDYES},
         {},
         {},
         {"The path '" + missing + "' does not exist would you like to create it?"},
         true,
         missing},
        {missing + "2",
         "",
         {IDYES},
         {},
         {{missing + "2", false}},
         {"The path '" + missing + "2' does not exist would you like to create it?",
          "Could not create the path '" + missing + "2'."},
         false,
         {}},
        // Dialog folders: an empty first or middle piece is asked about, a trailing comma adds none.
        {existing, ",/dlg", {}, {}, {}, {"'' is not a valid path."}, false, {}},
        {existing, "/a,,/b", {}, {}, {}, {"'' is not a valid path."}, false, {}},
        {existing, "/a,/b,", {}, {}, {}, {}, true, existing},
        {existing, "/a, bad ", {}, {}, {}, {"'bad' is not a valid path."}, false, {}},
        {existing,
         "/a,/nowhere",
         {},
         {{"/nowhere", false}},
         {},
         {"'/nowhere' is not a valid path."},
         false,
         {}},
    };
    for (const auto &c : cases) {
        const std::string label = c.project.toStdString() + " | " + c.dialogs.toStdString();
        // The question log is cleared per case so that messages() holds only this case's boxes;
        // answers are queued again because each prompt consumes one.
        dialogs.asked.clear();
        dialogs.messageAnswers = c.answers;
        for (const auto &[path, v] : c.valid)
            host->answerIsValidPath(path, v);
        for (const auto &[path, v] : c.created)
            host->answerCreateFolder(path, v);
        // The baseline is reset before each run, because a case that leaves may have written its
        // own folder in the previous iteration.
        host->setValue("ProjectLocation", stored);
        // The lambda types both fields after the page is shown; run.closed then tells whether OK
        // was refused by the page's check.
        const PageRun run = runPage(QStringLiteral("File Locations"), [&](CKRPropertyPageEx *page) {
            editOf(page, IDC_PROJECT_LOCATION)->setText(c.project);
            editOf(page, IDC_DIALOGS_LOCATION)->setText(c.dialogs);
        });
        EXPECT_EQ(texts(dialogs.messages()), c.messages) << label;
        // 0xF0 masks the icon bits of a message box type, so every box the check raises must carry
        // the exclamation icon whatever its buttons are.
        for (const auto &m : dialogs.messages())
            EXPECT_EQ(m.type & 0xF0, plinth::MB_ICONEXCLAMATION) << label;
        EXPECT_EQ(run.closed, c.leaves) << label;
        // A refused page must not write anything, so ProjectLocation has to stay at stored.
        EXPECT_EQ(host->text("ProjectLocation"), c.leaves ? c.written : stored) << label;
        if (c.leaves) {
            // The dialog list is written exactly as typed: "/a,/b," keeps its trailing comma even
            // though the check ignored the empty last piece.
            EXPECT_EQ(host->text("DialogsLocation"), c.dialogs) << "written as typed: " << label;
        }
    }
}

// With ProjectLocation empty, the first tab switch is refused and the tab bar is put back on the
// same index. After a valid folder is typed, the same switch succeeds. Cancel ends the wizard, so
// exactly one message is expected and no write is recorded.
TEST_F(LocationPages, RefusedPageKeepsItsTabAndAcceptedOneMovesOn)
{
    host->setValue("ProjectLocation", "");
    showWizard([&](CKRPropertySheetEx *sheet) {
        CKRPropertyPageEx *page = open(sheet, QStringLiteral("File Locations"));
        const int here = sheet->GetActiveIndex();
        sheet->findChild<QTabBar *>()->setCurrentIndex(here + 1);
        EXPECT_EQ(sheet->GetActiveIndex(), here);
        EXPECT_EQ(sheet->findChild<QTabBar *>()->currentIndex(), here) << "the tab snaps back";
        editOf(page, IDC_PROJECT_LOCATION)->setText(stored);
        sheet->findChild<QTabBar *>()->setCurrentIndex(here + 1);
        EXPECT_EQ(sheet->GetActiveIndex(), here + 1);
        press(sheet, IDCANCEL);
    });
    EXPECT_EQ(texts(dialogs.messages()), QStringList{"Please enter a valid project location."});
    EXPECT_TRUE(writes().empty());
}

// Each named host call is made to fail with an interface error carrying a description. The check
// stops, the description is shown in a box, and OK still closes the page, but the unchecked folder
// is not written.
TEST_F(LocationPages, FailingHostCallStopsTheCheckButOkStillCloses)
{
    for (const std::string call :
         {"IdeServices.IsValidPath", "IdeServices.CreateFolder", "OptionSettings.get_ProjectLocation"}) {
        // Failures from the previous call name are cleared so that only one call fails per run.
        host->clearFailures();
        dialogs.asked.clear();
        // Yes is queued only when CreateFolder is the failing call, so the check goes past the
        // creation prompt and reaches it; the other calls fail before or without creation.
        dialogs.messageAnswers = {call == "IdeServices.CreateFolder" ? IDYES : IDNO};
        host->answerIsValidPath(QStringLiteral("/nowhere/new"), true);
        const PageRun run = runPage(QStringLiteral("File Locations"), [&](CKRPropertyPageEx *page) {
            // The failure is armed inside the callback rather than before runPage, so it targets
            // only calls made from that point on.
            host->failOn(call, MAKE_HRESULT(1, FACILITY_ITF, 2001), "IDE is busy");
            editOf(page, IDC_PROJECT_LOCATION)->setText(QStringLiteral("/nowhere/new"));
        });
        EXPECT_TRUE(run.closed) << call;
        EXPECT_TRUE(texts(dialogs.messages()).contains(QStringLiteral("IDE is busy"))) << call;
        EXPECT_EQ(host->text("ProjectLocation"), stored) << "an unchecked folder is not written: " << call;
    }
}

// Project browse replaces the text, or keeps it when the picker returns nothing. Dialog browse
// appends with one comma: "/a" plus "/d" gives "/a,/d", and "/a," gives "/a,/d" too, without a
// doubled comma.
TEST_F(LocationPages, BrowseButtonsReplaceOrAppend)
{
    showWizard([&](CKRPropertySheetEx *sheet) {
        CKRPropertyPageEx *page = open(sheet, QStringLiteral("File Locations"));
        struct Case {
            int button, edit;
            QString before;
            std::optional<QString> chosen;
            QString after, title;
        } cases[] = {
            {IDC_BROWSE_PROJECT, IDC_PROJECT_LOCATION, "/old", QString("/new"), "/new",
             "Browse for a New Project Location:"},
            {IDC_BROWSE_PROJECT, IDC_PROJECT_LOCATION, "/old", std::nullopt, "/old",
             "Browse for a New Project Location:"},
            {IDC_BROWSE_DIALOGS, IDC_DIALOGS_LOCATION, "", QString("/d"), "/d", "Browse for Dialog Path:"},
            {IDC_BROWSE_DIALOGS, IDC_DIALOGS_LOCATION, "/a", QString("/d"), "/a,/d",
             "Browse for Dialog Path:"},
            {IDC_BROWSE_DIALOGS, IDC_DIALOGS_LOCATION, "/a,", QString("/d"), "/a,/d",
             "Browse for Dialog Path:"},
        };
        for (const auto &c : cases) {
            editOf(page, c.edit)->setText(c.before);
            // One folder answer is queued per click; std::nullopt answers the picker with no
            // choice.
            dialogs.folderAnswers = {c.chosen};
            qobject_cast<QAbstractButton *>(page->GetDlgItem(unsigned(c.button)))->click();
            EXPECT_EQ(editOf(page, c.edit)->text(), c.after) << c.before.toStdString();
            EXPECT_EQ(dialogs.asked.back().text, c.title);
            if (c.button == IDC_BROWSE_PROJECT) {
                EXPECT_EQ(dialogs.asked.back().initial, c.before) << "starts at the typed folder";
            }
        }
        // Cancel closes the wizard so none of the browsed text is written.
        press(sheet, IDCANCEL);
    });
}

// Both merge module fields are comma lists. A missing folder that the user declines to create is
// dropped from the written list, trailing separators go, and a list left empty is refused with the
// same message as an empty field. The all-users field may be empty and is written as such.
TEST_F(LocationPages, MergeModuleListCheck)
{
    const QString existing = dir.filePath("msm");
    QDir().mkpath(existing);
    const QString missing = dir.filePath("new");
    struct Case {
        QString current, allUsers;
        std::deque<int> answers;
        QStringList messages;
        bool leaves;
        QString writtenCurrent, writtenAll;
    } cases[] = {
        {"%CommonFiles%\\Merge, " + missing,
         "",
         {IDNO},
         {"The path '" + missing + "' does not exist would you like to create it?"},
         true,
         "%CommonFiles%\\Merge",
         ""},
        {existing + "/," + missing,
         existing,
         {IDYES},
         {"The path '" + missing + "' does not exist would you like to create it?"},
         true,
         existing + "," + missing,
         existing},
        {"",
         existing,
         {},
         {"Please enter at least one valid Merge Module location in the \"Merge Module Locations "
          "(Current User)\" edit field."},
         false,
         {},
         {}},
        // Every folder dropped leaves nothing: refused like an empty text.
        {missing + "x",
         "",
         {IDNO},
         {"The path '" + missing + "x' does not exist would you like to create it?",
          "Please enter at least one valid Merge Module location in the \"Merge Module Locations (Current "
          "User)\" "
          "edit field."},
         false,
         {},
         {}},
        // The all-users list is checked only after the current user's passes.
        {"relative", "also relative", {}, {"'relative' is not a valid path."}, false, {}, {}},
        {existing, "also relative", {}, {"'also relative' is not a valid path."}, false, {}, {}},
    };
    for (const auto &c : cases) {
        const std::string label = c.current.toStdString() + " | " + c.allUsers.toStdString();
        dialogs.asked.clear();
        dialogs.messageAnswers = c.answers;
        // Both stored lists are reset to distinct values in every case, so a refused case can be
        // shown to leave each of them untouched.
        host->setValue("MsmLocations", "%Keep%");
        host->setValue("MsmLocationsAllUsers", "%KeepAll%");
        const PageRun run = runPage(QStringLiteral("Merge Modules"), [&](CKRPropertyPageEx *page) {
            editOf(page, IDC_MSM_LOCATIONS)->setText(c.current);
            editOf(page, IDC_MSM_ALL_USERS)->setText(c.allUsers);
        });
        EXPECT_EQ(texts(dialogs.messages()), c.messages) << label;
        EXPECT_EQ(run.closed, c.leaves) << label;
        EXPECT_EQ(host->text("MsmLocations"), c.leaves ? c.writtenCurrent : QStringLiteral("%Keep%"))
            << label;
        EXPECT_EQ(host->text("MsmLocationsAllUsers"), c.leaves ? c.writtenAll : QStringLiteral("%KeepAll%"))
            << label;
    }
    // This holds only because the second case answered Yes for missing, so the check really
    // created the folder on disk.
    EXPECT_TRUE(QFileInfo(missing).isDir()) << "Yes created the folder";
}
