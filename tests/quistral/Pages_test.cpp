/*
 * Checks the open-package wizard's pages: the fonts, texts and first values they show, browsing
 * for the data folder, and what Finish on File Locations does for each name, template, existing
 * project and data-folder answer. Every test runs showWizard with a callback on the live sheet and
 * reads the recorded dialogs afterwards. The table-driven Finish test rebuilds the project folder,
 * data folder, templates and host failures before each case, so no case sees files or failures
 * left by another. The last test shows that a project copied before a stop stays on disk and that
 * the next Finish asks to replace it.
 */
#include "fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kTitle = 201;
constexpr int kProjectHeading = 206;
constexpr int kDataHeading = 208;

// Font size is compared in pixels: 8 points at 96 dpi is 8 * 96 / 72 = 10 after integer division.
void expectBoldTahoma(QWidget *w, int points, const char *what)
{
    ASSERT_NE(w, nullptr) << what;
    const QFont f = w->font();
    EXPECT_EQ(f.family(), QStringLiteral("Tahoma")) << what;
    EXPECT_EQ(f.weight(), QFont::Bold) << what;
    EXPECT_EQ(f.pixelSize(), points * w->logicalDpiY() / 72) << what;
}
} // namespace

TEST_F(WizardTest, PagesShowTheirTextsFontsAndFirstValues)
{
    // With Project1 and Project2 taken, the suggested name must be Project3.
    QDir(projectFolder()).mkpath("Project1"); // taken as a folder
    write(project("Project2"), "x");          // taken as a file
    showWizard("/pkg/app.msi", [&](CKRPropertySheetEx *sheet) {
        CKRPropertyPageEx *welcome = sheet->GetActivePage();
        expectBoldTahoma(welcome->GetDlgItem(kTitle), 12, "welcome title");
        EXPECT_EQ(qobject_cast<QLabel *>(welcome->GetDlgItem(kTitle))->text(),
                  QStringLiteral("Welcome to the Open MSI/MSM Wizard"));
        EXPECT_TRUE(qobject_cast<QAbstractButton *>(welcome->GetDlgItem(215))->isChecked());
        // The welcome page starts with the first mode checked and direct mode off.
        EXPECT_FALSE(qobject_cast<QAbstractButton *>(welcome->GetDlgItem(kDirectMode))->isChecked());
        EXPECT_FALSE(sheet->findChild<QWidget *>("headerTitle")->isVisibleTo(sheet)) << "header hidden";

        CKRPropertyPageEx *page = toLocations(sheet);
        EXPECT_EQ(sheet->findChild<QLabel *>("headerTitle")->text(), QStringLiteral("File Locations"));
        EXPECT_EQ(sheet->findChild<QLabel *>("headerSubtitle")->text(),
                  QStringLiteral("Specify the locations of the project and data files."));
        expectBoldTahoma(page->GetDlgItem(kProjectHeading), 8, "project heading");
        expectBoldTahoma(page->GetDlgItem(kDataHeading), 8, "data heading");
        EXPECT_EQ(text(page, kProjectName), QStringLiteral("Project3"));
        EXPECT_EQ(text(page, kDataFolder), projectFolder() + "/Project3/Files");
        EXPECT_FALSE(qobject_cast<QPushButton *>(page->GetDlgItem(kBrowseData))->icon().isNull());
        // Alt+P and Alt+D lead to their edits.
        EXPECT_EQ(buddyOf(page, "&Project Name"), page->GetDlgItem(kProjectName));
        EXPECT_EQ(buddyOf(page, "&Data File Location"), page->GetDlgItem(kDataFolder));
        // File Locations is the last page: Next is off and Finish is on.
        EXPECT_FALSE(sheet->findChild<QWidget *>(QString::number(ID_WIZNEXT))->isEnabled());
        EXPECT_TRUE(sheet->findChild<QWidget *>(QString::number(ID_WIZFINISH))->isEnabled());

        // Back again: the title font is set on every activation.
        welcome->GetDlgItem(kTitle)->setFont(QFont());
        sheet->PressButton(ID_WIZBACK);
        expectBoldTahoma(welcome->GetDlgItem(kTitle), 12, "welcome title again");
        dialogs.messageAnswers = {IDYES};
    });
}

TEST_F(WizardTest, BrowsingForTheDataFolder)
{
    // std::nullopt plays a cancelled folder dialog.
    dialogs.folderAnswers = {QStringLiteral("/chosen/data"), std::nullopt};
    showWizard("/pkg/app.msi", [&](CKRPropertySheetEx *sheet) {
        CKRPropertyPageEx *page = toLocations(sheet);
        const QString first = text(page, kDataFolder);
        qobject_cast<QPushButton *>(page->GetDlgItem(kBrowseData))->click();
        EXPECT_EQ(text(page, kDataFolder), QStringLiteral("/chosen/data"));
        qobject_cast<QPushButton *>(page->GetDlgItem(kBrowseData))->click();
        EXPECT_EQ(text(page, kDataFolder), QStringLiteral("/chosen/data")) << "cancel leaves it";
        ASSERT_EQ(dialogs.asked.size(), 2u);
        EXPECT_EQ(dialogs.asked[0].kind, QStringLiteral("folder"));
        EXPECT_EQ(dialogs.asked[0].text, QStringLiteral("Select a location for data files:"));
        EXPECT_EQ(dialogs.asked[0].initial, first);
        // A second browse starts from the folder chosen by the first.
        EXPECT_EQ(dialogs.asked[1].initial, QStringLiteral("/chosen/data"));
        dialogs.messageAnswers = {IDYES};
    });
}

// Finish on File Locations: what each answer leads to.
TEST_F(WizardTest, FinishChecksNameTemplateProjectAndDataFolder)
{
    enum Existing { NoFile, OldFile };
    struct Case {
        const char *what;
        QString package;
        QString name;            // typed into 207
        Existing existing;       // a project file already at the path
        bool dataExists;         // the data folder is there
        std::deque<int> answers; // message answers, in order
        std::function<void(hostide::Host &, const QString &data)> arrange;
        QString projectName;   // the project file, "" when none is made
        QByteArray kind;       // template that the project file came from
        bool finished;         // the wizard converted
        QStringList messages;  // texts shown, in order
    };
    const QString data = dir.filePath("data");
    const QString exists = "The Project \"%1\" already exists. Do you want to replace it?";
    const QString create = "The destination folder for your files does not exist. Would you like to create the folder?";
    // Rows give the package, the typed name, the starting files, the message answers and an
    // optional host setup, then the expected project file, its template Kind, whether the wizard
    // closed, and the messages. For example, "replace: no" keeps "old project" and stays open
    // after the replace question; "folder: claimed but missing" has the host report success while
    // no folder appears, so Finish stops with no further message.
    const Case cases[] = {
        {"blanks around the name", "/p/a.msi", "  Blank  ", NoFile, true, {}, {}, "Blank", "Kind=Package", true, {}},
        {"name with .ism", "/p/a.msi", "Given.ism", NoFile, true, {}, {}, "Given", "Kind=Package", true, {}},
        {"merge module", "/p/a.msm", "Mod", NoFile, true, {}, {}, "Mod", "Kind=MergeModule", true, {}},
        {"upper-case MSI", "/p/A.MSI", "Up", NoFile, true, {}, {}, "Up", "Kind=Package", true, {}},
        {"refused name", "/p/a.msi", "bad:name", NoFile, true, {}, {}, "", "", false,
         {"The Project Name you entered \"bad:name\" is invalid. Please enter a new name."}},
        {"replace: yes", "/p/a.msi", "Old", OldFile, true, {IDYES}, {}, "Old", "Kind=Package", true,
         {exists}},
        {"replace: no", "/p/a.msi", "Old", OldFile, true, {IDNO}, {}, "Old", "old project", false,
         {exists}},
        {"copy fails", "/p/a.msi", "Old", OldFile, true, {IDYES},
         [this](hostide::Host &, const QString &) { QFile::remove(templateFolder() + "/KrProjConvTpl.ism"); }, "Old",
         "old project", false, {exists, "Unable to create the Project \"%1\"."}},
        {"folder: no", "/p/a.msi", "F", NoFile, false, {IDNO}, {}, "F", "Kind=Package", false, {create}},
        {"folder: created", "/p/a.msi", "F", NoFile, false, {IDYES}, {}, "F", "Kind=Package", true, {create}},
        {"folder: host refuses", "/p/a.msi", "F", NoFile, false, {IDYES},
         [](hostide::Host &h, const QString &d) { h.answerCreateFolder(d, false); }, "F", "Kind=Package", false,
         {create, QStringLiteral("Unable to create the folder: \"%1\"").arg(data)}},
        {"folder: claimed but missing", "/p/a.msi", "F", NoFile, false, {IDYES},
         [](hostide::Host &h, const QString &d) { h.answerCreateFolder(d, true); }, "F", "Kind=Package", false,
         {create}},
        {"host failure", "/p/a.msi", "H", NoFile, true, {},
         [](hostide::Host &h, const QString &) {
             h.failOn("AppSettings.GetTemplateFolder", MAKE_HRESULT(1, FACILITY_ITF, 2001), "Templates are locked");
         },
         "", "", false, {"Templates are locked"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The project folder and data folder are rebuilt for each case, so files from one case
        // cannot answer another.
        QDir(projectFolder()).removeRecursively();
        QDir().mkpath(projectFolder());
        QDir(data).removeRecursively();
        if (c.dataExists)
            QDir().mkpath(data);
        if (c.existing == OldFile)
            write(project("Old"), "old project");
        // Templates are restored because "copy fails" deletes one.
        for (const char *tpl : {"KrProjConvTpl.ism", "KrProjConvMMTpl.ism"})
            if (!QFile::exists(templateFolder() + "/" + tpl))
                QFile::copy(QStringLiteral(TEMPLATE_DIR "/") + tpl, templateFolder() + "/" + tpl);
        host->clearFailures();
        // Makes conversion stop at once; finishing is judged from Converter.Create and from the
        // sheet closing.
        host->failOn("Converter.Convert", E_ABORT); // stop before the converter touches the project
        if (c.arrange)
            c.arrange(*host, data);
        dialogs.asked.clear();
        dialogs.messageAnswers = c.answers;
        bool stayed = false;
        showWizard(c.package, [&](CKRPropertySheetEx *sheet) {
            CKRPropertyPageEx *page = toLocations(sheet);
            setText(page, kProjectName, c.name);
            setText(page, kDataFolder, data);
            sheet->PressButton(ID_WIZFINISH);
            stayed = sheet->isVisible();
        });
        // Only a finished conversion closes the sheet.
        EXPECT_EQ(!stayed, c.finished);
        EXPECT_EQ(called("Converter.Create"), c.finished);
        if (c.projectName.isEmpty()) {
            EXPECT_TRUE(QDir(projectFolder()).isEmpty());
        } else {
            EXPECT_TRUE(readAll(project(c.projectName)).contains(c.kind)) << readAll(project(c.projectName)).toStdString();
            if (c.finished) {
                const auto convert = callsFrom("Converter.Convert");
                ASSERT_FALSE(convert.empty());
                // Convert must receive the project path in quotes.
                EXPECT_NE(convert[0].find("\"" + project(c.projectName).toStdString() + "\""), std::string::npos);
            }
        }
        QStringList shown;
        for (const auto &m : dialogs.messages())
            shown << m.text;
        QStringList expected;
        for (QString m : c.messages)
            expected << (m.contains("%1") ? m.arg(project(c.projectName)) : m);
        EXPECT_EQ(shown.join("\n").toStdString(), expected.join("\n").toStdString());
        // Every message shown on Finish uses the exclamation icon.
        for (const auto &m : dialogs.messages())
            EXPECT_EQ(m.type & plinth::MB_ICONEXCLAMATION, plinth::MB_ICONEXCLAMATION);
    }
}

TEST_F(WizardTest, ProjectCopiedBeforeAStopStaysAndFinishAsksToReplaceIt)
{
    showWizard("/p/a.msi", [&](CKRPropertySheetEx *sheet) {
        CKRPropertyPageEx *page = toLocations(sheet);
        setText(page, kProjectName, "Kept");
        setText(page, kDataFolder, dir.filePath("nowhere"));
        // The first Finish copies the project and then asks about the missing folder; No stops
        // with the copy left in place.
        dialogs.messageAnswers = {IDNO}; // do not create the folder
        sheet->PressButton(ID_WIZFINISH);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_TRUE(QFile::exists(project("Kept")));
        dialogs.messageAnswers = {IDNO}; // do not replace
        // The second Finish finds that copy and asks to replace it; No keeps the sheet open.
        sheet->PressButton(ID_WIZFINISH);
        EXPECT_TRUE(sheet->isVisible());
        dialogs.messageAnswers = {IDYES};
    });
    const auto messages = dialogs.messages();
    // messages[0] is the folder question, messages[1] the replace question.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[1].text,
              QStringLiteral("The Project \"%1\" already exists. Do you want to replace it?").arg(project("Kept")));
    EXPECT_TRUE(QFile::exists(project("Kept")));
}
