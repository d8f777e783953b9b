// Karrowin Updates: content updates and the update agent's check interval.
#include "ComException.h"
#include "OptionsPage.h"
#include "ToolsOptions.h"
#include "resource.h"

#include "plinth/dlgbuild.h"

#include <QComboBox>
#include <QDateTime>
#include <QVBoxLayout>

using namespace plinth::dlg;

namespace
{

// The date that means "never check for content".
const QString kNeverDate = QStringLiteral("12/12/2100");

// Ties a software-update list entry to the number of days that the agent stores.
struct Interval {
    unsigned stringId;
    std::int32_t days;
};
// The order is the software list's order. IDS_NEVER maps to 0 days, and the content list shares
// its text, so that one string means "never" in both lists.
constexpr Interval kIntervals[] = {
    {IDS_NEVER, 0}, {IDS_EVERY_15, 15}, {IDS_EVERY_30, 30}, {IDS_EVERY_60, 60}};

} // namespace

void BuildUpdates(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    heading(v, kNoId, QStringLiteral("Karrowin Today Content Updates"), kNoId, kNoId,
            IconPath(IDI_CONTENT_UPDATES), kNoId,
            QStringLiteral(
                "Karrowin Developer can check the Internet for updated content to display in the Karrowin "
                "Today page."));
    label(v, kNoId, QStringLiteral("&Check for content updates:"));
    dropDownList(v, IDC_CONTENT_UPDATES, true);
    heading(v, kNoId, QStringLiteral("Karrowin Developer Software Updates"), kNoId, kNoId,
            IconPath(IDI_SOFTWARE_UPDATES), kNoId,
            QStringLiteral("Use the Update Service to ensure that Karrowin Developer is up to date."));
    label(v, kNoId, QStringLiteral("Check for &software updates"));
    dropDownList(v, IDC_SOFTWARE_UPDATES, true);
    v->addStretch(1);
}

CUpdates::CUpdates() : COptionsPage(IDD_UPDATES) {}

// The key and the agent are each fetched at most once and then kept for later calls. OnInitDialog
// may already have set both.
void CUpdates::CreateAgent()
{
    if (!m_haveKey) {
        IAppSettings *app = Sheet()->m_appSettings;
        CheckHost(app->GetUpdateKey(&m_key), app, IID_IAppSettings);
        m_haveKey = true;
    }
    if (!m_agent)
        CheckHost(CoCreateInstance(CLSID_UpdateAgent, nullptr, CLSCTX_ALL, IID_IUpdateAgent,
                                   reinterpret_cast<void **>(&m_agent)),
                  nullptr, IID_IUpdateAgent);
}

BOOL CUpdates::OnInitDialog()
{
    COptionsPage::OnInitDialog();
    try {
        QComboBox *content = Combo(IDC_CONTENT_UPDATES), *software = Combo(IDC_SOFTWARE_UPDATES);
        // The string is loaded once and used both as a list entry and as the text that selections
        // are compared against.
        const QString never = m_module->LoadString(IDS_NEVER);
        addString(content, never);
        addString(content, m_module->LoadString(IDS_ON_LAUNCH));
        for (const Interval &i : kIntervals)
            addString(software, m_module->LoadString(i.stringId));
        auto select = [](QComboBox *list, const QString &entry) {
            // findText gives -1 for text that is not in the list, which leaves nothing selected.
            list->setCurrentIndex(list->findText(entry));
        };

        IExtraSettings *extra = Sheet()->m_extraSettings;
        VARIANT_BOOL enabled = VARIANT_FALSE;
        CheckHost(extra->get_UpdatesEnabled(&enabled), extra, IID_IExtraSettings);
        // When updates are disabled, both lists show "never" whatever date and interval are
        // stored.
        if (enabled == VARIANT_FALSE) {
            select(content, never);
            select(software, never);
            m_loaded = true;
            return TRUE;
        }
        CComBSTR date;
        CheckHost(extra->get_ContentUpdateDate(&date), extra, IID_IExtraSettings);
        // Only the exact kNeverDate text means "never". Any other date, including an empty one,
        // shows "on launch".
        select(content, FromBstr(date) == kNeverDate ? never : m_module->LoadString(IDS_ON_LAUNCH));

        IAppSettings *app = Sheet()->m_appSettings;
        CheckHost(app->GetUpdateKey(&m_key), app, IID_IAppSettings);
        m_haveKey = true;
        // A failed agent creation is not reported; the list shows "never". The null m_agent makes
        // CreateAgent try again on OK.
        if (FAILED(CoCreateInstance(CLSID_UpdateAgent, nullptr, CLSCTX_ALL, IID_IUpdateAgent,
                                    reinterpret_cast<void **>(&m_agent)))) {
            select(software, never);
            m_loaded = true;
            return TRUE;
        }
        std::int32_t days = 0;
        CheckHost(m_agent->GetCheckInterval(m_key, &days), m_agent, IID_IUpdateAgent);
        // Any other day count, for example 45 as well as 30, is shown as "every 30".
        unsigned shown = IDS_EVERY_30;
        if (days == 0)
            shown = IDS_NEVER;
        else if (days == 15)
            shown = IDS_EVERY_15;
        else if (days == 60)
            shown = IDS_EVERY_60;
        select(software, m_module->LoadString(shown));
        m_loaded = true;
    }
    KR_CATCH_ALL
    return TRUE;
}

void CUpdates::WriteValues()
{
    try {
        const QString never = m_module->LoadString(IDS_NEVER);
        // Both lists are read by their displayed text, compared with the loaded "never" string.
        const bool content = Combo(IDC_CONTENT_UPDATES)->currentText() != never;
        const QString software = Combo(IDC_SOFTWARE_UPDATES)->currentText();
        IExtraSettings *extra = Sheet()->m_extraSettings;
        // Updates stay enabled if either list is set to anything other than "never".
        CheckHost(extra->put_UpdatesEnabled(content || software != never ? VARIANT_TRUE : VARIANT_FALSE),
                  extra, IID_IExtraSettings);
        const QString date =
            content ? QDateTime::currentDateTime().addSecs(86400).toString(QStringLiteral("MM/dd/yyyy"))
                    : kNeverDate;
        CheckHost(extra->put_ContentUpdateDate(ToBstr(date)), extra, IID_IExtraSettings);
        // Also when the first display made no agent: the chosen interval is kept.
        CreateAgent();
        std::int32_t days = 0;
        // Entries are matched by text. If nothing matches, days stays 0, which is the "never"
        // value.
        for (const Interval &i : kIntervals)
            if (software == m_module->LoadString(i.stringId))
                days = i.days;
        // If the agent cannot be created in CreateAgent, the exception is caught below, and the
        // two extra settings written above stay written.
        CheckHost(m_agent->SetCheckInterval(m_key, days), m_agent, IID_IUpdateAgent);
    }
    KR_CATCH_ALL
}
