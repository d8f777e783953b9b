// The pages of the open-package wizards.
#pragma once

#include "FontMixin.h"
#include "PathRules.h"

#include "plinth/propsheet.h"

#include <memory>

class CMSIWizard;

// What every page shares: the wizard, the fonts and the Cancel question.
class CWizardPage : public CKRPropertyPageEx, public CFontMixin {
public:
    using CKRPropertyPageEx::CKRPropertyPageEx;
    BOOL OnQueryCancel() override;

protected:
    // The wizard, found as the parent of the page's window.
    CMSIWizard *Wizard() const;
    QString Text(int id) const;
    void SetText(int id, const QString &text);
};

class CIntro : public CWizardPage {
public:
    CIntro();
    BOOL OnSetActive() override;
    long OnWizardNext() override;
    void InitializeFirstPage() override;
    QString GetHelpTopic() const override;
};

class CFileLocations : public CWizardPage {
public:
    CFileLocations();
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnCommand(unsigned id, int code) override;
    BOOL OnWizardFinish() override;
    QString GetHelpTopic() const override;

private:
    bool Finish();
};

class CIntroMST : public CWizardPage {
public:
    CIntroMST();
    BOOL OnSetActive() override;
    void InitializeFirstPage() override;
    QString GetHelpTopic() const override;
};

class CMSTFile : public CWizardPage {
public:
    CMSTFile();
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnCommand(unsigned id, int code) override;
    QString GetHelpTopic() const override;

private:
    void UpdateButtons();
};

class CTransformListBox;

class CApplyTransforms : public CWizardPage {
public:
    CApplyTransforms();
    ~CApplyTransforms() override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;
    QString GetHelpTopic() const override;
    CTransformListBox *Editor() const { return m_editor.get(); }

private:
    std::unique_ptr<CTransformListBox> m_editor;
};


// Joins path parts with "/" unless they already meet at a separator.
QString JoinPath(const QString &folder, const QString &part);
