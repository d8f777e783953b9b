/*
 * Tests plinth's dialog helpers: path name checks, pipe filters turned into Qt filters, folder and
 * file browsing, sorted drop-down lists, the default extension for opened files, and label
 * mnemonics. Dialogs go through FakeDialogs: its queued answers play the user's choices and its
 * records show what each dialog asked for. A missing answer counts as a cancel.
 */
#include "plinth/dialogs.h"
#include "plinth/dlgbuild.h"

#include "fakedialogs.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

// A name is rejected when it is empty, "." or "..", or has a separator, a reserved character, a
// tab, or a trailing dot or space. Device names are rejected with or without an extension and in
// any case, as CON, nul.txt and com1 show, but COM0 and console pass. 256 characters is too long.
TEST(Dialogs, IsValidPathUnit)
{
    struct Case {
        const char *name;
        bool valid;
    } cases[] = {
        {"Project1", true},   {"my setup.ism", true}, {".hidden", true},  {"", false},
        {".", false},         {"..", false},          {"a/b", false},     {"a\\b", false},
        {"what?", false},     {"x:y", false},         {"star*", false},   {"quote\"", false},
        {"pipe|", false},     {"<tag>", false},       {"trailing.", false}, {"trailing ", false},
        {"CON", false},       {"nul.txt", false},     {"com1", false},    {"COM0", true},
        {"console", true},    {"tab\there", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsValidPathUnit(QString::fromUtf8(c.name)), c.valid) << c.name;
    EXPECT_FALSE(IsValidPathUnit(QString(256, QLatin1Char('a'))));
}

// Each description|pattern pair becomes "description (patterns)", with ";" between patterns turned
// into spaces. Pairs are joined by ";;" and the closing "||" is dropped.
TEST(Dialogs, PipeFiltersBecomeQtFilters)
{
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {"Regasm.exe|Regasm.exe||", "Regasm.exe (Regasm.exe)"},
        {"Programs|*.exe;*.com|All files|*.*||", "Programs (*.exe *.com);;All files (*.*)"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(plinth::qtFilterFromPipes(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// A cancelled folder browse returns false and leaves the folder unchanged. The file browser gets
// two files from one answer and caches them: its second call asks nothing. That makes 3 requests
// in all, two folder browses and one file browse. A browser with no queued answer returns an empty
// list.
TEST(Dialogs, FolderAndFileBrowsersAnswerThroughTheService)
{
    FakeDialogs fake;
    QString folder = QStringLiteral("/start");
    fake.folderAnswers = {std::nullopt, QStringLiteral("/chosen")};
    EXPECT_FALSE(KRBrowseForFolder(nullptr, QStringLiteral("Pick"), folder));
    EXPECT_EQ(folder, QStringLiteral("/start")) << "cancel leaves the folder";
    EXPECT_TRUE(KRBrowseForFolder(nullptr, QStringLiteral("Pick"), folder));
    EXPECT_EQ(folder, QStringLiteral("/chosen"));

    fake.fileAnswers = {{QStringLiteral("/bin/Regasm.exe"), QStringLiteral("/other")}};
    CDragDropExplorerFileFolder browser(nullptr, CDragDropExplorerFileFolder::BrowseFiles,
                                        QStringLiteral("Regasm.exe|Regasm.exe||"), QString(), QStringLiteral("/bin"));
    const QStringList files = browser.GetArrayOfFiles(false);
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(fake.asked.back().filter, QStringLiteral("Regasm.exe (Regasm.exe)"));
    EXPECT_EQ(fake.asked.back().initial, QStringLiteral("/bin"));
    EXPECT_EQ(browser.GetArrayOfFiles(false), files) << "shown once";
    EXPECT_EQ(fake.asked.size(), 3u);

    CDragDropExplorerFileFolder cancelled(nullptr, CDragDropExplorerFileFolder::BrowseFiles, QString(), QString(),
                                          QString());
    EXPECT_TRUE(cancelled.GetArrayOfFiles(false).isEmpty());
}

TEST(Dialogs, SortedListsIgnoreCase)
{
    QWidget page;
    auto *v = new QVBoxLayout(&page);
    // The list's id becomes its object name as text, which the final check finds. true asks for a
    // sorted list.
    QComboBox *sorted = plinth::dlg::dropDownList(v, 255, true);
    QComboBox *plain = plinth::dlg::dropDownList(v, 256, false);
    for (const char *t : {"Windows Installer", "karrowin", "Ambryn"}) {
        plinth::dlg::addString(sorted, QString::fromUtf8(t));
        plinth::dlg::addString(plain, QString::fromUtf8(t));
    }
    // Sorting ignores case, so "karrowin" follows "Ambryn". Code-point order would put "Windows
    // Installer" before it, since capital letters come first. The plain list keeps insertion
    // order.
    EXPECT_EQ(sorted->itemText(0), QStringLiteral("Ambryn"));
    EXPECT_EQ(sorted->itemText(1), QStringLiteral("karrowin"));
    EXPECT_EQ(plain->itemText(0), QStringLiteral("Windows Installer"));
    EXPECT_EQ(page.findChild<QComboBox *>(QStringLiteral("255")), sorted);
}

// The extension is added only when the answer has none, names no existing file, and the requested
// extension is not empty. A trailing dot asks for no extension. A cancel and an empty answer both
// give nullopt. The recorded request keeps the filter in pipe form.
TEST(Dialogs, OpenFileGivesTheDefaultExtensionToANameWithoutOne)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath("plain");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        std::optional<QString> answer;
        QString extension;
        std::optional<QString> result;
    } cases[] = {
        {dir.filePath("suite"), "cub", dir.filePath("suite.cub")},
        {dir.filePath("suite.xyz"), "cub", dir.filePath("suite.xyz")},
        {existing, "cub", existing},                           // names a file as it is
        {dir.filePath("suite."), "cub", dir.filePath("suite.")}, // a trailing dot asks for none
        {dir.filePath("suite"), "", dir.filePath("suite")},
        {std::nullopt, "cub", std::nullopt},
        {QString(), "cub", std::nullopt},
    };
    for (const auto &c : cases) {
        // A new fake for every case, so each case sees exactly one recorded request.
        FakeDialogs fake;
        fake.openFileAnswers = {c.answer};
        plinth::OpenFileRequest request;
        request.title = QStringLiteral("Pick");
        request.filter = QStringLiteral("Suites (*.cub)|*.cub||");
        request.initialPath = dir.path();
        request.defaultExtension = c.extension;
        EXPECT_EQ(plinth::OpenFile(nullptr, request), c.result) << c.answer.value_or("(cancel)").toStdString();
        ASSERT_EQ(fake.fileRequests.size(), 1u);
        EXPECT_EQ(fake.fileRequests[0].filter, request.filter);
        EXPECT_EQ(fake.asked[0].kind, QStringLiteral("file"));
        EXPECT_EQ(fake.asked[0].text, QStringLiteral("Pick"));
    }
}

// Judging by these cases, a label takes the next control created after it as its buddy, unless
// that control is a label. alone and last are each followed by a label and get none. A label with
// a buddy keeps its "&" for Qt to draw. A label without one has single "&" removed and "&&" turned
// into "&". An explicit buddy keeps the text as given.
TEST(Dialogs, LabelsShowTheirMnemonicOnlyThroughABuddy)
{
    QWidget page;
    auto *v = new QVBoxLayout(&page);
    QLabel *withBuddy = plinth::dlg::label(v, 250, QStringLiteral("&View List Styles"));
    QComboBox *list = plinth::dlg::dropDownList(v, 244, true);
    QLabel *alone = plinth::dlg::label(v, plinth::dlg::kNoId, QStringLiteral("&Select a method && more"));
    QLabel *last = plinth::dlg::label(v, 251, QStringLiteral("Plain"));
    QLabel *given = plinth::dlg::label(v, plinth::dlg::kNoId, QStringLiteral("&Path:"));
    auto *row = new QHBoxLayout;
    v->addLayout(row);
    QLineEdit *edit = plinth::dlg::edit(row, 202);
    plinth::dlg::buddy(given, edit);

    EXPECT_EQ(withBuddy->buddy(), list);
    EXPECT_EQ(withBuddy->text(), QStringLiteral("&View List Styles")) << "drawn underlined by the label";
    EXPECT_EQ(alone->buddy(), nullptr);
    EXPECT_EQ(alone->text(), QStringLiteral("Select a method & more"));
    EXPECT_EQ(last->buddy(), nullptr) << "a label never takes a label as buddy";
    EXPECT_EQ(given->buddy(), edit);
    EXPECT_EQ(given->text(), QStringLiteral("&Path:"));

    struct Case {
        const char *in, *out;
    } cases[] = {{"Build && KRSetAllUsers Action", "Build & KRSetAllUsers Action"},
                 {"&Perform Patching && Upgrading", "Perform Patching & Upgrading"},
                 {"Trailing &", "Trailing "},
                 {"none", "none"}};
    // staticText strips mnemonics the same way: a single "&" goes, "&&" becomes "&", and a
    // trailing "&" is dropped.
    for (const auto &c : cases)
        EXPECT_EQ(plinth::dlg::staticText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}
