// Crossmend: the conflict database, reached only through IDE commands.
#include "ComException.h"
#include "OptionsPage.h"
#include "ToolsOptions.h"
#include "resource.h"

#include "plinth/dlgbuild.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace plinth::dlg;

namespace
{

// Holds the outputs of one IDE command: the first and last flags and the string that came back
// through the in/out text argument; runCommand discards the other two flags.
struct CommandAnswer {
    VARIANT_BOOL first = VARIANT_FALSE;
    QString text;
    VARIANT_BOOL last = VARIANT_FALSE;
};

CommandAnswer runCommand(IIdeShell *shell, const char *name, const QString &text = {})
{
    CommandAnswer answer;
    VARIANT_BOOL second = VARIANT_FALSE, third = VARIANT_FALSE;
    CComBSTR inOut = ToBstr(text);
    // The text is detached into a raw BSTR so ExecuteCommand can replace it in place, and
    // reattached right after, before CheckHost runs, so inOut owns and frees whatever string came
    // back.
    BSTR raw = inOut.Detach();
    const HRESULT hr =
        shell->ExecuteCommand(CComBSTR(name), &answer.first, &second, &third, &raw, &answer.last);
    inOut.Attach(raw);
    CheckHost(hr, shell, IID_IIdeShell);
    answer.text = FromBstr(inOut);
    return answer;
}

// The value after key up to the next ";" or the end; empty when absent.
QString connectionValue(const QString &connection, const QString &key)
{
    // The search ignores case and takes the first hit: in "Data Source=srv;Initial Catalog=db",
    // "Data Source=" is found at 0, the value starts at 12 and the ";" is at 15, giving "srv".
    const int at = connection.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    const int from = at + int(key.size());
    const int end = connection.indexOf(QLatin1Char(';'), from);
    return connection.mid(from, end < 0 ? -1 : end - from);
}

} // namespace

void BuildCrossmend(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    heading(v, kNoId, QStringLiteral("Crossmend Options"), kNoId, kNoId, IconPath(IDI_CROSSMEND), kNoId,
            QStringLiteral(
                "The following options allow you to configure how Karrowin interacts with your Crossmend "
                "program. Click Browse to change the default Crossmend database. Click the Advanced "
                "button to configure more advanced Crossmend settings."));
    EditWithBrowse(v, label(v, kNoId, QStringLiteral("&Default Conflict Database:")), IDC_CONFLICT_DATABASE,
                   IDC_BROWSE_DATABASE);
    v->setAlignment(button(v, IDC_CROSSMEND_ADVANCED, QStringLiteral("&Advanced...")), Qt::AlignLeft);
    v->addStretch(1);
}

CCrossmend::CCrossmend() : COptionsPage(IDD_CROSSMEND) {}

QString CCrossmend::DisplayText(const QString &connection)
{
    const QString server = connectionValue(connection, QStringLiteral("Data Source="));
    const QString catalogue = connectionValue(connection, QStringLiteral("Initial Catalog="));
    // That string shows as "srv (db)"; with no catalogue, only the server is shown.
    return catalogue.isEmpty() ? server : server + QStringLiteral(" (") + catalogue + QLatin1Char(')');
}

BOOL CCrossmend::OnInitDialog()
{
    COptionsPage::OnInitDialog();
    SetButtonIcon(IDC_BROWSE_DATABASE, IDI_BROWSE);
    // The database field is display only; it changes just through the Browse command.
    Enable(IDC_CONFLICT_DATABASE, false);
    try {
        IIdeShell *shell = Sheet()->m_ideShell;
        // The first flag is 0 when Crossmend is installed.
        if (runCommand(shell, "cmdCrossmendInstalled").first == VARIANT_FALSE) {
            m_conflictDatabase = runCommand(shell, "cmdGetCrossmendDBase").text;
            ShowDatabase();
        } else {
            Enable(IDC_BROWSE_DATABASE, false);
            Enable(IDC_CROSSMEND_ADVANCED, false);
        }
        // Set only when every call above completes without throwing.
        m_loaded = true;
    }
    KR_CATCH_ALL
    return TRUE;
}

void CCrossmend::ShowDatabase()
{
    SetText(IDC_CONFLICT_DATABASE,
            m_conflictDatabase.isEmpty() ? QString() : DisplayText(m_conflictDatabase));
}

BOOL CCrossmend::OnCommand(unsigned id, int code)
{
    // Clicks on the two buttons are handled here and reported as handled even when a command
    // throws; everything else goes to COptionsPage.
    if (code == BN_CLICKED &&
        (id == unsigned(IDC_BROWSE_DATABASE) || id == unsigned(IDC_CROSSMEND_ADVANCED))) {
        try {
            IIdeShell *shell = Sheet()->m_ideShell;
            if (id == unsigned(IDC_BROWSE_DATABASE)) {
                const CommandAnswer answer = runCommand(shell, "cmdCrossmendDBase", m_conflictDatabase);
                // Only a true last flag adopts the returned text; otherwise the previous database
                // stays.
                if (answer.last == VARIANT_TRUE) {
                    m_conflictDatabase = answer.text;
                    ShowDatabase();
                }
            } else {
                runCommand(shell, "cmdCrossmendAdvSettings");
            }
        }
        KR_CATCH_ALL
        return TRUE;
    }
    return COptionsPage::OnCommand(id, code);
}

void CCrossmend::WriteValues()
{
    try {
        // Sends the stored connection string back to the IDE, whether or not Browse changed it.
        runCommand(Sheet()->m_ideShell, "cmdPutCrossmendDBase", m_conflictDatabase);
    }
    KR_CATCH_ALL
}
