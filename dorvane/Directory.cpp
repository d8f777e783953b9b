/*
 * Builds and runs the Directory options page: BuildDirectory lays out two headed sections, each an
 * empty label above a check box, and CDirectory finds them by the same IDC ids. OnInitDialog fills
 * each label from two joined strings and loads both boxes from IOptionSettings, and WriteValues
 * puts the two check states back.
 */
#include "ComException.h"
#include "OptionsPage.h"
#include "ToolsOptions.h"
#include "resource.h"

#include "plinth/dlgbuild.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace plinth::dlg;

void BuildDirectory(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    heading(v, kNoId, QStringLiteral("[INSTALLDIR]"), kNoId, kNoId, IconPath(IDI_HEADING), kNoId, QString());
    label(v, IDC_INSTALLDIR_TEXT, QString());
    checkBox(v, IDC_SHOW_INSTALLDIR, QStringLiteral("&Show INSTALLDIR"));
    heading(v, kNoId, QStringLiteral("Clean Up"), kNoId, kNoId, IconPath(IDI_HEADING), kNoId, QString());
    label(v, IDC_CLEANUP_TEXT, QString());
    checkBox(v, IDC_CLEANUP_DIRS, QStringLiteral("&Clean up unused directories"));
    v->addStretch(1);
}

CDirectory::CDirectory() : COptionsPage(IDD_DIRECTORY) {}

BOOL CDirectory::OnInitDialog()
{
    COptionsPage::OnInitDialog();
    try {
        // Longer than a dialog template allows, so set here.
        qobject_cast<QLabel *>(GetDlgItem(IDC_INSTALLDIR_TEXT))
            ->setText(m_module->LoadString(IDS_INSTALLDIR_1) + m_module->LoadString(IDS_INSTALLDIR_2));
        qobject_cast<QLabel *>(GetDlgItem(IDC_CLEANUP_TEXT))
            ->setText(m_module->LoadString(IDS_CLEANUP_1) + m_module->LoadString(IDS_CLEANUP_2));
        IOptionSettings *o = Sheet()->m_optionSettings;
        // One variable serves both reads; each get call overwrites it before it is used.
        VARIANT_BOOL v = 0;
        CheckHost(o->get_ShowInstallDir(&v), o, IID_IOptionSettings);
        SetCheck(IDC_SHOW_INSTALLDIR, v);
        CheckHost(o->get_CleanUpDirectories(&v), o, IID_IOptionSettings);
        SetCheck(IDC_CLEANUP_DIRS, v);
        // Reached only when both labels and both reads succeed without throwing.
        m_loaded = true;
    }
    KR_CATCH_ALL
    return TRUE;
}

void CDirectory::WriteValues()
{
    try {
        IOptionSettings *o = Sheet()->m_optionSettings;
        // Check states are read from the page at write time, not from the values loaded at start.
        CheckHost(o->put_ShowInstallDir(CheckValue(IDC_SHOW_INSTALLDIR)), o, IID_IOptionSettings);
        CheckHost(o->put_CleanUpDirectories(CheckValue(IDC_CLEANUP_DIRS)), o, IID_IOptionSettings);
    }
    KR_CATCH_ALL
}
