// What every page of the options sheet shares: its sheet, its help topic
// and check boxes that carry the host's 16-bit booleans.
#pragma once

#include "hostide/tools.h"
#include "plinth/propsheet.h"

#include "com/util.h"

#include <optional>

class CToolsOptions;
class QAbstractButton;
class QBoxLayout;
class QComboBox;
class QLabel;

class COptionsPage : public CKRPropertyPageEx
{
public:
    explicit COptionsPage(unsigned dialogId) : CKRPropertyPageEx(dialogId, 0, 0, 0) {}
    QString GetHelpTopic() const override;
    // Writes the page's values, only when its first display read them all:
    // a page that could not read leaves the stored values as they are.
    void OnOK() final;

protected:
    // The sheet, found as the parent of the page's window.
    CToolsOptions *Sheet() const;
    QAbstractButton *Button(int id) const;
    // Checked when the host's boolean is non-zero.
    void SetCheck(int id, VARIANT_BOOL value);
    // -1 when checked, 0 when not.
    VARIANT_BOOL CheckValue(int id) const;
    QComboBox *Combo(int id) const;
    QString Text(int id) const;
    void SetText(int id, const QString &text);
    void Enable(int id, bool enabled);
    void SetButtonIcon(int id, unsigned iconId);
    // The sheet's file browser from the edit's text; a chosen file replaces it.
    void BrowseInto(int editId, unsigned nameId, const QString &pattern);
    // A message box with the exclamation icon; "%s" in the string is arg.
    int Message(unsigned stringId, const QString &arg = {}, unsigned type = 0);

    virtual void WriteValues() = 0;
    // Set once the first display has read every value.
    bool m_loaded = false;
};

// Texts across the host interfaces.
QString FromBstr(const CComBSTR &text);
CComBSTR ToBstr(const QString &text);
// The module's picture for an icon number ("" when it has none).
QString IconPath(unsigned iconId);
// An edit with its browse button beside it; caption (may be null) is the
// label above, whose mnemonic leads to the edit.
void EditWithBrowse(QBoxLayout *layout, QLabel *caption, int editId, int buttonId);

// Shows the wait cursor for a scope.
class CWaitCursor
{
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor &) = delete;
    CWaitCursor &operator=(const CWaitCursor &) = delete;
};

class CGeneral : public COptionsPage
{
public:
    CGeneral();
    BOOL OnInitDialog() override;
    void WriteValues() override;
};

class CPreferences : public COptionsPage
{
public:
    CPreferences();
    BOOL OnInitDialog() override;
    void WriteValues() override;
};

class CInterface : public COptionsPage
{
public:
    CInterface();
    BOOL OnInitDialog() override;
    void WriteValues() override;
    BOOL OnCommand(unsigned id, int code) override;

    // The list entry of a navigation file, or none; and the file of an entry.
    static std::optional<QString> EntryForFile(const QString &file, const QString &suiteFile, bool crossmend);
    QString FileForEntry(const QString &entry);

private:
    void ShowDescription();
    bool m_projectOpen = false;
};

class CDirectory : public COptionsPage
{
public:
    CDirectory();
    BOOL OnInitDialog() override;
    void WriteValues() override;
};

class CPathVariables : public COptionsPage
{
public:
    CPathVariables();
    BOOL OnInitDialog() override;
    void WriteValues() override;
    BOOL OnCommand(unsigned id, int code) override;

private:
    void EnableCreateBox();
};

class CFileLocations : public COptionsPage
{
public:
    CFileLocations();
    BOOL OnInitDialog() override;
    BOOL OnKillActive() override;
    void WriteValues() override;
    BOOL OnCommand(unsigned id, int code) override;

private:
    bool CheckLocations();
    bool m_checked = false; // the last leaving check passed
};

class CMergeModules : public COptionsPage
{
public:
    CMergeModules();
    BOOL OnInitDialog() override;
    BOOL OnKillActive() override;
    void WriteValues() override;
    BOOL OnCommand(unsigned id, int code) override;

private:
    // The folders that pass, joined with ","; false when the text is refused.
    bool CheckList(const QString &text, bool mayBeEmpty, QString *result);
    bool m_checked = false;
    QString m_msmLocations;
    QString m_allUsersLocations;
};

class CValidation : public COptionsPage
{
public:
    CValidation();
    BOOL OnInitDialog() override;
    void WriteValues() override;
    BOOL OnCommand(unsigned id, int code) override;

private:
    void Browse(int listId);
    // The path an entry of a list stands for.
    QString PathOf(const QString &entry) const;
    QString m_darice, m_logo, m_mergemod;
};

class CCrossmend : public COptionsPage
{
public:
    CCrossmend();
    BOOL OnInitDialog() override;
    void WriteValues() override;
    BOOL OnCommand(unsigned id, int code) override;
    // "SRV1 (Conflicts)" from a connection text.
    static QString DisplayText(const QString &connection);

private:
    void ShowDatabase();
    QString m_conflictDatabase;
};

class CSourceControl : public COptionsPage
{
public:
    CSourceControl();
    BOOL OnInitDialog() override;
    void WriteValues() override;
    BOOL OnCommand(unsigned id, int code) override;

private:
    CComPtr<ISourceControl> m_provider;
    bool m_available = false;
    bool m_advanced = false;
};

class CUpdates : public COptionsPage
{
public:
    CUpdates();
    BOOL OnInitDialog() override;
    void WriteValues() override;

private:
    void CreateAgent();
    CComPtr<IUpdateAgent> m_agent;
    CComBSTR m_key;
    bool m_haveKey = false;
};

class CResource : public COptionsPage
{
public:
    CResource();
    BOOL OnInitDialog() override;
    void WriteValues() override;
    BOOL OnCommand(unsigned id, int code) override;
};

class CDotNet : public COptionsPage
{
public:
    CDotNet();
    BOOL OnInitDialog() override;
    void WriteValues() override;
    BOOL OnCommand(unsigned id, int code) override;

private:
    bool m_regasmRead = false;
    bool m_installUtilRead = false;
};
