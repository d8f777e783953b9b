/*
 * Implements the helpers shared by every options page: reaching the sheet, finding controls by id,
 * and converting host booleans and BSTRs to check states and QStrings and back. OnOK is the single
 * write path, calling a page's WriteValues only after a complete load. The free functions supply
 * icons and edit-with-browse rows for the page layouts, and CWaitCursor holds the wait cursor for
 * one scope.
 */
#include "OptionsPage.h"
#include "ToolsOptions.h"
#include "resource.h"

#include "plinth/dialogs.h"
#include "plinth/dlgbuild.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QString COptionsPage::GetHelpTopic() const
{
    return QStringLiteral("IDlgOptions.htm");
}

void COptionsPage::OnOK()
{
    // The base OnOK runs whether or not values were written.
    if (m_loaded)
        WriteValues();
    CKRPropertyPageEx::OnOK();
}

CToolsOptions *COptionsPage::Sheet() const
{
    // Requires the parent sheet to be a CToolsOptions, because static_cast does not check it.
    return static_cast<CToolsOptions *>(GetParentSheet());
}

QAbstractButton *COptionsPage::Button(int id) const
{
    return qobject_cast<QAbstractButton *>(GetDlgItem(unsigned(id)));
}

void COptionsPage::SetCheck(int id, VARIANT_BOOL value)
{
    if (QAbstractButton *b = Button(id))
        b->setChecked(value != VARIANT_FALSE);
}

VARIANT_BOOL COptionsPage::CheckValue(int id) const
{
    const QAbstractButton *b = Button(id);
    // VARIANT_TRUE is -1, not 1, so callers compare against VARIANT_FALSE.
    return b && b->isChecked() ? VARIANT_TRUE : VARIANT_FALSE;
}

QComboBox *COptionsPage::Combo(int id) const
{
    return qobject_cast<QComboBox *>(GetDlgItem(unsigned(id)));
}

QString COptionsPage::Text(int id) const
{
    const QLineEdit *e = GetEditControl(unsigned(id));
    return e ? e->text() : QString();
}

void COptionsPage::SetText(int id, const QString &text)
{
    if (QLineEdit *e = GetEditControl(unsigned(id)))
        e->setText(text);
}

void COptionsPage::Enable(int id, bool enabled)
{
    if (QWidget *w = GetDlgItem(unsigned(id)))
        w->setEnabled(enabled);
}

void COptionsPage::SetButtonIcon(int id, unsigned iconId)
{
    if (QAbstractButton *b = Button(id)) {
        b->setIcon(QIcon(IconPath(iconId)));
        b->setIconSize(QSize(16, 16));
    }
}

void COptionsPage::BrowseInto(int editId, unsigned nameId, const QString &pattern)
{
    const QString chosen = Sheet()->BrowseForFile(nameId, pattern, Text(editId));
    if (!chosen.isEmpty())
        SetText(editId, chosen);
}

int COptionsPage::Message(unsigned stringId, const QString &arg, unsigned type)
{
    QString text = m_module->LoadString(stringId);
    // Every "%s" is replaced; with the default empty arg, they are removed.
    text.replace(QStringLiteral("%s"), arg);
    return plinth::MessageBox(this, text, type | plinth::MB_ICONEXCLAMATION);
}

QString FromBstr(const CComBSTR &text)
{
    // QString::fromStdString reads the ansi bytes as UTF-8.
    return QString::fromStdString(text.ansi());
}

CComBSTR ToBstr(const QString &text)
{
    return CComBSTR(text.toStdString());
}

QString IconPath(unsigned iconId)
{
    const auto &icons = DorvaneModule().resources().icons;
    auto it = icons.find(iconId);
    // An unknown id gives an empty path and so a null QIcon.
    return it == icons.end() ? QString() : QString::fromUtf8(it->second);
}

void EditWithBrowse(QBoxLayout *layout, QLabel *caption, int editId, int buttonId)
{
    auto *row = new QHBoxLayout;
    layout->addLayout(row);
    QLineEdit *e = plinth::dlg::edit(row, editId);
    if (caption)
        plinth::dlg::buddy(caption, e);
    QPushButton *browse = plinth::dlg::button(row, buttonId, QString());
    browse->setToolTip(QStringLiteral("Browse"));
    browse->setIcon(QIcon(IconPath(IDI_BROWSE)));
}

CWaitCursor::CWaitCursor()
{
    // restoreOverrideCursor pops one level, so nested objects unwind in order.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

CWaitCursor::~CWaitCursor()
{
    QApplication::restoreOverrideCursor();
}
