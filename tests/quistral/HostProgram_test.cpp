/*
 * Exercises MainWindow's Open MSI/MSM and Open Transform commands end to end against the fake host
 * of the WizardTest fixture. The wizard is modal, so it is driven from outside. Either a
 * zero-delay single-shot timer finds the visible CKRPropertySheetEx among the top-level widgets
 * once the event loop runs and presses its buttons, or runWizard hands the sheet to a callback.
 * Results are read back from the window's output pane, its Main status label and the host's open
 * project.
 */
#include "fixture.h"

#include "mainwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>

// The host program's File -> Open MSI/MSM... end to end.
TEST_F(WizardTest, HostProgramOpensAPackageByConversionOrInDirectMode)
{
    MainWindow window(*host);
    auto *action = window.findChild<QAction *>(QStringLiteral("actionOpenPackage"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Open MSI/MSM..."));
    // Reads the output pane afresh on each call, since each check follows new output.
    const auto output = [&] { return window.findChild<QPlainTextEdit *>(QStringLiteral("output"))->toPlainText(); };

    const QString package = buildPackage();
    // The files dialog returns the built package. The first message box, answered Yes, agrees to
    // create the data folder.
    dialogs.fileAnswers = {{package}};
    dialogs.messageAnswers = {IDYES}; // create the data folder
    QTimer timer;
    timer.setSingleShot(true);
    // Runs on the first event-loop turn after the wizard goes modal. toLocations moves on to the
    // locations page, and Finish starts the conversion.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *sheet = qobject_cast<CKRPropertySheetEx *>(w); sheet && sheet->isVisible()) {
                toLocations(sheet);
                sheet->PressButton(ID_WIZFINISH);
            }
    });
    timer.start(0);
    action->trigger();
    ASSERT_FALSE(dialogs.asked.empty());
    EXPECT_EQ(dialogs.asked[0].kind, QStringLiteral("files"));
    EXPECT_TRUE(output().contains(QStringLiteral("Converting table File\n"))) << output().toStdString();
    EXPECT_TRUE(output().contains(QStringLiteral("Open MSI/MSM: lResult 0"))) << output().toStdString();
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("Main"))->text(), QStringLiteral("Ready"));
    EXPECT_EQ(host->openProject(), project());

    // Drops the first handler, so the second run uses only the Direct Mode one.
    timer.disconnect();
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *sheet = qobject_cast<CKRPropertySheetEx *>(w); sheet && sheet->isVisible()) {
                // Checks Direct Mode on the active page and presses Next, which ends the wizard
                // with lResult 1.
                qobject_cast<QAbstractButton *>(sheet->GetActivePage()->GetDlgItem(kDirectMode))->setChecked(true);
                sheet->PressButton(ID_WIZNEXT);
            }
    });
    timer.start(0);
    EXPECT_EQ(window.openPackage(package), 1);
    EXPECT_TRUE(output().contains(QStringLiteral("lResult 1 (%1 opens in Direct Mode)").arg(package)));

    // Without the component the output says why.
    RegDeleteTree(HKEY_CLASSES_ROOT, "KRWI.MSIWizard");
    // The timer is not restarted here, because no wizard is expected to show.
    EXPECT_EQ(window.openPackage(package), -1);
    EXPECT_TRUE(output().contains(QStringLiteral("Finding KRWI.MSIWizard failed")));
}

TEST_F(WizardTest, HostProgramOpensATransformAndPrintsWhatCameBack)
{
    MainWindow window(*host);
    ASSERT_NE(window.findChild<QAction *>(QStringLiteral("actionOpenTransform")), nullptr);
    const auto output = [&] { return window.findChild<QPlainTextEdit *>(QStringLiteral("output"))->toPlainText(); };
    int lResult = -1;
    runWizard(
        [&] {
            // Passes in the transform path. The pages then set the base package in control 231 and
            // edit the transforms list 219, whose entries come back joined by |.
            lResult = window.openTransform("/t/fix.mst");
            return S_OK;
        },
        [&](CKRPropertySheetEx *sheet) {
            sheet->PressButton(ID_WIZNEXT);
            setText(sheet->GetActivePage(), 231, "/p/base.msi");
            sheet->PressButton(ID_WIZNEXT);
            auto *list = sheet->GetActivePage()->findChild<QListWidget *>("219");
            ASSERT_NE(list, nullptr);
            // Replacing the first item and adding a second gives the two entries checked below.
            list->item(0)->setText("/t/one.mst");
            list->addItem("/t/two.mst");
            sheet->PressButton(ID_WIZFINISH);
        });
    EXPECT_EQ(lResult, 1);
    EXPECT_TRUE(output().contains(QStringLiteral(
        "Open Transform: lResult 1, transform \"/t/fix.mst\", base package \"/p/base.msi\", transforms "
        "\"/t/one.mst|/t/two.mst\"")))
        << output().toStdString();
}
