/*
 * Builds the Path Variable page and maps its three radio buttons and one check box to and from a
 * single integer mode in the host's option settings. OnInitDialog reads the mode and checks the
 * matching buttons. OnCommand keeps the create box's enabled state in step with the radios.
 * WriteValues encodes the buttons back into the mode. Modes 1 and 2 both mean "recommend", and 2
 * adds automatic creation; 3 and 4 are the other two radios.
 */
#include "ComException.h"
#include "OptionsPage.h"
#include "ToolsOptions.h"
#include "resource.h"

#include "plinth/dlgbuild.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace plinth::dlg;

void BuildPathVariables(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    heading(v, kNoId, QStringLiteral("Path Variable Dialog"), kNoId, kNoId, IconPath(IDI_HEADING), kNoId, QString());
    radio(v, IDC_RECOMMEND,
          QStringLiteral("&Always recommend path variables. If a selected absolute path can be represented with a path "
                         "variable, use it. If more than one path variable combination matches the selected absolute "
                         "path, present me with the options."));
    auto *indent = new QHBoxLayout;
    indent->addSpacing(20);
    auto *inner = new QVBoxLayout;
    indent->addLayout(inner);
    v->addLayout(indent);
    // The check box sits in its own widget inside a layout indented by 20, so it appears nested
    // under the first radio.
    auto *box = new QWidget(page);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(box);
    checkBox(boxLayout, IDC_CREATE_PATHVAR,
             QStringLiteral("&If a selected absolute path cannot be represented using an existing path variable, "
                            "create one automatically for me."));
    radio(v, IDC_DONT_RECOMMEND,
          QStringLiteral("&Don't recommend path variables. If an absolute path is selected, use that absolute path."));
    radio(v, IDC_ALWAYS_DIALOG, QStringLiteral("A&lways display the Path Variable Recommendation dialog to me."));
    v->addStretch(1);
}

CPathVariables::CPathVariables() : COptionsPage(IDD_PATH_VARIABLES) {}

BOOL CPathVariables::OnInitDialog()
{
    COptionsPage::OnInitDialog();
    try {
        IOptionSettings *o = Sheet()->m_optionSettings;
        std::int32_t mode = 0;
        CheckHost(o->get_PathVariableMode(&mode), o, IID_IOptionSettings);
        switch (mode) {
        // Only 2 ticks the create box; 1, 0 and any unknown value fall to the default case, which
        // selects "recommend" without creation.
        case 2:
            Button(IDC_RECOMMEND)->setChecked(true);
            SetCheck(IDC_CREATE_PATHVAR, VARIANT_TRUE);
            break;
        case 3: Button(IDC_DONT_RECOMMEND)->setChecked(true); break;
        case 4: Button(IDC_ALWAYS_DIALOG)->setChecked(true); break;
        default: Button(IDC_RECOMMEND)->setChecked(true); break;
        }
        // This line is reached only when the read above did not throw.
        m_loaded = true;
    }
    KR_CATCH_ALL
    EnableCreateBox();
    return TRUE;
}

BOOL CPathVariables::OnCommand(unsigned id, int code)
{
    if (code == BN_CLICKED && (id == IDC_RECOMMEND || id == IDC_DONT_RECOMMEND || id == IDC_ALWAYS_DIALOG))
        EnableCreateBox();
    return COptionsPage::OnCommand(id, code);
}

void CPathVariables::EnableCreateBox()
{
    // Only the enabled state changes, not the tick. Moving to another radio and back restores the
    // earlier choice.
    Button(IDC_CREATE_PATHVAR)->setEnabled(Button(IDC_RECOMMEND)->isChecked());
}

void CPathVariables::WriteValues()
{
    try {
        // Starts at 1, so "recommend" without the box is written as 1, and 1 is also written when
        // no radio is checked. The box's tick counts only under "recommend".
        std::int32_t mode = 1;
        if (Button(IDC_RECOMMEND)->isChecked())
            mode = Button(IDC_CREATE_PATHVAR)->isChecked() ? 2 : 1;
        else if (Button(IDC_DONT_RECOMMEND)->isChecked())
            mode = 3;
        else if (Button(IDC_ALWAYS_DIALOG)->isChecked())
            mode = 4;
        IOptionSettings *o = Sheet()->m_optionSettings;
        CheckHost(o->put_PathVariableMode(mode), o, IID_IOptionSettings);
    }
    KR_CATCH_ALL
}
