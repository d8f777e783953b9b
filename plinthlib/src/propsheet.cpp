/*
 * Runs dialog-style property sheets and wizards on Qt widgets; every control is found by its
 * numeric id, which is stored as its object name. A page gets its controls lazily: CreatePage runs
 * the page's registered build function, connects its controls to OnCommand, then calls
 * OnInitDialog and InitializeFirstPage. The sheet keeps its pages in order, and buildFrame lays
 * out a tab bar or a wizard header, a stacked widget holding the pages, and a button row. Tabs,
 * Back, Next, SetActivePage and OnInitDialog all change page through switchTo, which lets the page
 * being left refuse and then activates the next one. teardown deletes the frame and every page's
 * controls, so DoModal can run the same sheet again.
 */
#include "plinth/propsheet.h"
#include "plinth/dialogs.h"
#include "plinth/module.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// A control's object name is its dialog id; a name that is not an integer, such as "headerTitle",
// gives -1.
int idOf(const QObject *o)
{
    bool ok = false;
    const int id = o->objectName().toInt(&ok);
    return ok ? id : -1;
}
} // namespace

// ---- Page ------------------------------------------------------------------

CKRPropertyPageEx::CKRPropertyPageEx(unsigned dialogId, unsigned captionId, unsigned headerTitleId,
                                     unsigned headerSubtitleId)
    : m_module(CTModule::GetModule()), m_dialogId(dialogId), m_captionId(captionId),
      m_headerTitleId(headerTitleId), m_headerSubtitleId(headerSubtitleId)
{
    // A page stays hidden until switchTo makes it current and shows it.
    hide();
}

CKRPropertyPageEx::~CKRPropertyPageEx() = default;

void CKRPropertyPageEx::DoDataExchange(bool) {}

BOOL CKRPropertyPageEx::OnInitDialog()
{
    // The flag is false while the page is set up and true when it is left (see OnKillActive), so
    // an override can tell which way data moves between fields and controls.
    DoDataExchange(false);
    return TRUE;
}

BOOL CKRPropertyPageEx::OnSetActive()
{
    return TRUE;
}

BOOL CKRPropertyPageEx::OnKillActive()
{
    // An override returning FALSE stops switchTo, onOk and onApply, keeping this page current.
    DoDataExchange(true);
    return TRUE;
}

void CKRPropertyPageEx::OnOK() {}
void CKRPropertyPageEx::OnCancel() {}

BOOL CKRPropertyPageEx::OnCommand(unsigned, int)
{
    return FALSE;
}

BOOL CKRPropertyPageEx::PreTranslateMessage(QEvent *)
{
    return FALSE;
}

// Returning -1 from an override of this or OnWizardNext keeps the sheet on the current page; any
// other value lets the Back or Next button step one page.
long CKRPropertyPageEx::OnWizardBack()
{
    return 0;
}

long CKRPropertyPageEx::OnWizardNext()
{
    return 0;
}

// TRUE lets the Finish button close the sheet with ID_WIZFINISH.
BOOL CKRPropertyPageEx::OnWizardFinish()
{
    return TRUE;
}

// FALSE keeps the sheet open when Cancel, Escape or a window close reaches onCancel.
BOOL CKRPropertyPageEx::OnQueryCancel()
{
    return TRUE;
}

void CKRPropertyPageEx::InitializeFirstPage() {}

QString CKRPropertyPageEx::GetHelpTopic() const
{
    return {};
}

void CKRPropertyPageEx::LaunchHelp()
{
    plinth::dialogs().showHelp(this, GetHelpTopic());
}

QLineEdit *CKRPropertyPageEx::GetEditControl(unsigned id) const
{
    // For a combo box this is its line edit, which Qt gives as null when the combo is not
    // editable.
    QWidget *w = GetDlgItem(id);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit;
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->lineEdit();
    return nullptr;
}

QWidget *CKRPropertyPageEx::GetDlgItem(unsigned id) const
{
    // findChild searches all descendants by object name, so when two widgets share an id only one
    // of them is found.
    return findChild<QWidget *>(QString::number(id));
}

QString CKRPropertyPageEx::Caption() const
{
    // An explicit caption string id wins; otherwise the caption of the page's dialog resource is
    // used, and an empty string is returned when neither exists.
    if (m_captionId && m_module)
        return m_module->LoadString(m_captionId);
    if (m_module) {
        auto it = m_module->resources().dialogs.find(m_dialogId);
        if (it != m_module->resources().dialogs.end())
            return QString::fromUtf8(it->second.caption);
    }
    return {};
}

QString CKRPropertyPageEx::HeaderTitle() const
{
    return m_headerTitleId && m_module ? m_module->LoadString(m_headerTitleId) : QString();
}

QString CKRPropertyPageEx::HeaderSubtitle() const
{
    return m_headerSubtitleId && m_module ? m_module->LoadString(m_headerSubtitleId) : QString();
}

bool CKRPropertyPageEx::CreatePage(CKRPropertySheetEx *sheet)
{
    // The sheet is recorded before the build function and OnInitDialog run.
    m_sheet = sheet;
    if (m_module) {
        auto it = m_module->resources().dialogs.find(m_dialogId);
        if (it != m_module->resources().dialogs.end() && it->second.build)
            it->second.build(this);
    }
    // Controls report to OnCommand as they would to their dialog.
    for (QWidget *w : findChildren<QWidget *>()) {
        const int id = idOf(w);
        if (id < 0)
            continue;
        const unsigned uid = unsigned(id);
        // Each widget gets at most one connection; radio buttons and check boxes count as buttons.
        // textChanged also fires for text set by code, so SetText on an edit reaches OnCommand as
        // EN_CHANGE.
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            connect(b, &QAbstractButton::clicked, this, [this, uid] { OnCommand(uid, BN_CLICKED); });
        else if (auto *c = qobject_cast<QComboBox *>(w))
            connect(c, &QComboBox::activated, this, [this, uid] { OnCommand(uid, CBN_SELCHANGE); });
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            connect(e, &QLineEdit::textChanged, this, [this, uid] { OnCommand(uid, EN_CHANGE); });
    }
    // The page filters its own events so key presses pass through PreTranslateMessage before the
    // widget handles them.
    installEventFilter(this);
    m_created = true;
    // m_created is set before the init hooks run, and CreatePage always reports success.
    OnInitDialog();
    InitializeFirstPage();
    return true;
}

void CKRPropertyPageEx::DestroyPage()
{
    // A page that was never created is left alone.
    if (!m_created)
        return;
    removeEventFilter(this);
    // Only direct children are deleted; deeper widgets go with their parents, and the layout is
    // deleted afterwards.
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        delete w;
    delete layout();
    m_created = false;
}

bool CKRPropertyPageEx::eventFilter(QObject *watched, QEvent *event)
{
    // Only key events on the page itself are offered; TRUE from PreTranslateMessage swallows the
    // event.
    if (watched == this && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
        PreTranslateMessage(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

// ---- Sheet -----------------------------------------------------------------

CRuntimeClass CKRPropertySheetEx::classCKRPropertySheetEx = {"CKRPropertySheetEx", nullptr};

CKRPropertySheetEx::CKRPropertySheetEx() : m_module(CTModule::GetModule())
{
    // The layout created here is the one buildFrame later fills through layout().
    new QVBoxLayout(this);
}

CKRPropertySheetEx::CKRPropertySheetEx(unsigned captionId, QWidget *parent, unsigned startPage, unsigned watermarkId,
                                       void *palette, unsigned headerId)
    : CKRPropertySheetEx()
{
    Construct(captionId, parent, startPage, watermarkId, palette, headerId);
}

CKRPropertySheetEx::~CKRPropertySheetEx()
{
    // Pages are members of derived classes and are gone by now.
    m_pages.clear();
}

// The palette argument is ignored. A parent is set only when one is given, and that also makes the
// sheet a dialog window.
void CKRPropertySheetEx::Construct(unsigned captionId, QWidget *parent, unsigned startPage, unsigned watermarkId,
                                   void *, unsigned headerId)
{
    m_captionId = captionId;
    m_startPage = startPage;
    m_watermarkId = watermarkId;
    m_headerId = headerId;
    if (parent)
        setParent(parent, windowFlags() | Qt::Dialog);
}

void CKRPropertySheetEx::AddPage(CKRPropertyPageEx *page)
{
    // Null pages and pages already in the list are ignored.
    if (!page || std::find(m_pages.begin(), m_pages.end(), page) != m_pages.end())
        return;
    m_pages.push_back(page);
    page->m_sheet = this;
    page->setParent(this);
    page->hide();
    // Once the frame exists the page goes straight into the stack and gets a tab; before that,
    // buildFrame adds it together with the others.
    if (m_framed) {
        m_stack->addWidget(page);
        if (m_tabs)
            m_tabs->addTab(page->Caption());
    }
}

void CKRPropertySheetEx::RemovePage(CKRPropertyPageEx *page)
{
    auto it = std::find(m_pages.begin(), m_pages.end(), page);
    // Removal is refused while the frame is built, so stack and tab indices stay equal to
    // positions in m_pages.
    if (m_framed || it == m_pages.end())
        return;
    m_pages.erase(it);
    page->m_sheet = nullptr;
    page->setParent(nullptr);
}

CKRPropertyPageEx *CKRPropertySheetEx::GetPage(int index) const
{
    // Any index outside the list gives null; for example -1, the value of m_active when no page is
    // current.
    return index >= 0 && index < int(m_pages.size()) ? m_pages[std::size_t(index)] : nullptr;
}

void CKRPropertySheetEx::buildFrame()
{
    // A second call does nothing until teardown clears m_framed.
    if (m_framed)
        return;
    m_framed = true;
    // Text given through SetTitle takes precedence over the caption string.
    if (!m_titleText.isEmpty())
        setWindowTitle(m_titleText);
    else if (m_module)
        setWindowTitle(m_module->LoadString(m_captionId));
    m_frame = new QWidget(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->addWidget(m_frame);
    auto *outer = new QVBoxLayout(m_frame);
    // A wizard gets a header with a bold title, a wrapped subtitle and an optional bitmap; a
    // property sheet gets a tab bar instead.
    if (IsWizard()) {
        m_header = new QWidget(this);
        auto *top = new QHBoxLayout(m_header);
        auto *h = new QVBoxLayout;
        top->addLayout(h, 1);
        m_title = new QLabel(m_header);
        m_title->setObjectName(QStringLiteral("headerTitle"));
        QFont bold = m_title->font();
        bold.setBold(true);
        m_title->setFont(bold);
        m_subtitle = new QLabel(m_header);
        m_subtitle->setObjectName(QStringLiteral("headerSubtitle"));
        m_subtitle->setWordWrap(true);
        h->addWidget(m_title);
        h->addWidget(m_subtitle);
        // The bitmap is added only when the module has a resource for m_headerId; the stored
        // string is loaded as a pixmap path.
        if (m_module && m_module->resources().bitmaps.count(m_headerId)) {
            // The header bitmap sits at the right of the titles.
            auto *art = new QLabel(m_header);
            art->setObjectName(QStringLiteral("headerBitmap"));
            art->setPixmap(QPixmap(QString::fromUtf8(m_module->resources().bitmaps.at(m_headerId))));
            top->addWidget(art);
        }
        outer->addWidget(m_header);
    } else {
        m_tabs = new QTabBar(this);
        m_tabs->setObjectName(QStringLiteral("pageTabs"));
        outer->addWidget(m_tabs);
    }
    auto *body = new QHBoxLayout;
    if (IsWizard()) {
        // The watermark stays hidden until updateHeader shows it for a page that hides the header.
        m_watermark = new QLabel(this);
        m_watermark->setObjectName(QStringLiteral("watermark"));
        if (m_module && m_module->resources().bitmaps.count(m_watermarkId))
            m_watermark->setPixmap(QPixmap(QString::fromUtf8(m_module->resources().bitmaps.at(m_watermarkId))));
        m_watermark->hide();
        body->addWidget(m_watermark);
    }
    m_stack = new QStackedWidget(this);
    body->addWidget(m_stack, 1);
    outer->addLayout(body, 1);
    // Pages go in the order of m_pages, so a page's index in the list, in the stack and on the tab
    // bar is the same.
    for (CKRPropertyPageEx *p : m_pages) {
        m_stack->addWidget(p);
        if (m_tabs)
            m_tabs->addTab(p->Caption());
    }
    // When switchTo refuses a tab change, the tab is moved back to m_active with signals blocked,
    // so this handler does not run again.
    if (m_tabs)
        connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
            if (!switchTo(index)) {
                QSignalBlocker block(m_tabs);
                m_tabs->setCurrentIndex(m_active);
            }
        });

    m_buttons = new QWidget(this);
    auto *row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // Each button's object name is its command id, which lets SetWizardButtons and PressButton
    // find it. With autoDefault off, only OK is made the default button.
    auto add = [&](int id, const QString &text, auto slot) {
        auto *b = new QPushButton(text, m_buttons);
        b->setObjectName(QString::number(id));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        row->addWidget(b);
        return b;
    };
    if (IsWizard()) {
        // Back moves only from a page after the first, and only when OnWizardBack does not return
        // -1; switchTo can still refuse.
        add(ID_WIZBACK, tr("< &Back"), [this] {
            if (m_active > 0 && GetActivePage()->OnWizardBack() != -1)
                switchTo(m_active - 1);
        });
        // On the last page Next does nothing.
        add(ID_WIZNEXT, tr("&Next >"), [this] {
            if (m_active + 1 < GetPageCount() && GetActivePage()->OnWizardNext() != -1)
                switchTo(m_active + 1);
        });
        // Finish does not call OnKillActive; done makes exec, and so DoModal, return ID_WIZFINISH.
        add(ID_WIZFINISH, tr("&Finish"), [this] {
            if (GetActivePage() && GetActivePage()->OnWizardFinish())
                done(ID_WIZFINISH);
        });
        add(IDCANCEL, tr("Cancel"), [this] { onCancel(); });
    } else {
        add(IDOK, tr("OK"), [this] { onOk(); })->setDefault(true);
        add(IDCANCEL, tr("Cancel"), [this] { onCancel(); });
        // Apply is added unless PSH_NOAPPLYNOW is set in m_dwFlags.
        if (!(m_dwFlags & PSH_NOAPPLYNOW))
            add(ID_APPLY_NOW, tr("&Apply"), [this] { onApply(); });
    }
    // Help opens the topic of the active page, if there is one.
    add(IDHELP, tr("Help"), [this] {
        if (GetActivePage())
            GetActivePage()->LaunchHelp();
    });
    outer->addWidget(m_buttons);
}

void CKRPropertySheetEx::teardown()
{
    if (!m_framed)
        return;
    // The pages and the stack were reparented into m_frame when added to its layouts. Each page is
    // taken out of the stack and given back to the sheet first, so deleting the frame does not
    // delete it.
    for (CKRPropertyPageEx *p : m_pages) {
        m_stack->removeWidget(p);
        p->setParent(this);
        p->hide();
        p->DestroyPage();
    }
    delete m_frame;
    m_frame = nullptr;
    m_tabs = nullptr;
    m_stack = nullptr;
    m_title = m_subtitle = m_watermark = nullptr;
    m_header = m_buttons = nullptr;
    // With m_active back at -1, the next OnInitDialog's switchTo sees its start page as a change
    // and runs the page hooks.
    m_active = -1;
    m_framed = false;
}

BOOL CKRPropertySheetEx::OnInitDialog()
{
    if (m_pages.empty())
        return FALSE;
    // A start page out of range falls back to the first; for example, start page 5 with three
    // pages gives 0.
    const int start = m_startPage < m_pages.size() ? int(m_startPage) : 0;
    if (m_tabs) {
        QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(start);
    }
    // This runs before switchTo, so the button set chosen by the page's OnSetActive replaces this
    // default.
    if (IsWizard())
        SetWizardButtons(PSWIZB_NEXT);
    switchTo(start);
    return TRUE;
}

int CKRPropertySheetEx::DoModal()
{
    // Without pages the sheet is never shown and -1 is returned. Otherwise the result is the code
    // passed to done, such as IDOK, IDCANCEL or ID_WIZFINISH, and the frame is torn down
    // afterwards.
    if (m_pages.empty())
        return -1;
    buildFrame();
    OnInitDialog();
    const int result = exec();
    teardown();
    return result;
}

BOOL CKRPropertySheetEx::Create(QWidget *parent)
{
    // The modeless form keeps its frame; no teardown follows here.
    if (parent)
        setParent(parent, windowFlags() | Qt::Dialog);
    buildFrame();
    OnInitDialog();
    show();
    return TRUE;
}

bool CKRPropertySheetEx::switchTo(int index)
{
    CKRPropertyPageEx *next = GetPage(index);
    if (!next || !m_framed)
        return false;
    // Choosing the current page again succeeds without calling any page hook.
    if (index == m_active)
        return true;
    if (CKRPropertyPageEx *current = GetActivePage(); current && !current->OnKillActive())
        return false;
    // A page's controls are built the first time it becomes current.
    if (!next->IsCreated())
        next->CreatePage(this);
    m_active = index;
    m_stack->setCurrentWidget(next);
    next->show();
    // This brings the tab bar along when the change came from a button or code, not from the tabs.
    if (m_tabs && m_tabs->currentIndex() != index) {
        QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(index);
    }
    // The return value of OnSetActive is ignored, and the header is refreshed after it runs.
    next->OnSetActive();
    updateHeader();
    return true;
}

BOOL CKRPropertySheetEx::SetActivePage(int index)
{
    return switchTo(index);
}

void CKRPropertySheetEx::updateHeader()
{
    CKRPropertyPageEx *p = GetActivePage();
    if (!IsWizard() || !p)
        return;
    // A page with PSP_HIDEHEADER shows the watermark in place of the header.
    const bool exterior = p->m_dwFlags & PSP_HIDEHEADER;
    m_header->setVisible(!exterior);
    m_watermark->setVisible(exterior);
    // An empty page title or subtitle leaves the label's current text, such as text set by
    // SetHeaderText.
    if (!p->HeaderTitle().isEmpty())
        m_title->setText(p->HeaderTitle());
    if (!p->HeaderSubtitle().isEmpty())
        m_subtitle->setText(p->HeaderSubtitle());
}

void CKRPropertySheetEx::SetHeaderText(const QString &title, const QString &subtitle)
{
    // Before buildFrame, or in a property sheet, the labels do not exist and nothing changes.
    if (m_title)
        m_title->setText(title);
    if (m_subtitle)
        m_subtitle->setText(subtitle);
}

void CKRPropertySheetEx::SetTitle(const QString &title)
{
    m_titleText = title;
    setWindowTitle(title);
}

// Example: PSWIZB_BACK | PSWIZB_FINISH enables Back, disables Next, and shows Finish enabled.
// PSWIZB_DISABLEDFINISH alone shows Finish but disabled.
void CKRPropertySheetEx::SetWizardButtons(unsigned flags)
{
    if (!m_buttons)
        return;
    auto button = [this](int id) { return m_buttons->findChild<QPushButton *>(QString::number(id)); };
    if (auto *b = button(ID_WIZBACK))
        b->setEnabled(flags & PSWIZB_BACK);
    if (auto *b = button(ID_WIZNEXT))
        b->setEnabled(flags & PSWIZB_NEXT);
    if (auto *b = button(ID_WIZFINISH)) {
        b->setVisible(flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH));
        b->setEnabled(flags & PSWIZB_FINISH);
    }
}

void CKRPropertySheetEx::PressButton(int id)
{
    if (!m_buttons)
        return;
    // A missing or disabled button is ignored; click runs the same handler as a user's press.
    if (auto *b = m_buttons->findChild<QPushButton *>(QString::number(id)); b && b->isEnabled())
        b->click();
}

void CKRPropertySheetEx::onOk()
{
    // The page being left may refuse; then the sheet stays open.
    if (CKRPropertyPageEx *current = GetActivePage(); current && !current->OnKillActive())
        return;
    // Every page created so far gets OnOK, not only the active one; pages never shown are skipped.
    for (CKRPropertyPageEx *p : m_pages)
        if (p->IsCreated())
            p->OnOK();
    done(IDOK);
}

// This is onOk without closing the sheet.
void CKRPropertySheetEx::onApply()
{
    if (CKRPropertyPageEx *current = GetActivePage(); current && !current->OnKillActive())
        return;
    for (CKRPropertyPageEx *p : m_pages)
        if (p->IsCreated())
            p->OnOK();
}

void CKRPropertySheetEx::onCancel()
{
    // m_closing turns away a second cancel that arrives while the pages' OnCancel hooks are
    // running.
    if (m_closing)
        return;
    if (CKRPropertyPageEx *current = GetActivePage(); current && !current->OnQueryCancel())
        return;
    m_closing = true;
    for (CKRPropertyPageEx *p : m_pages)
        if (p->IsCreated())
            p->OnCancel();
    m_closing = false;
    done(IDCANCEL);
}

void CKRPropertySheetEx::reject()
{
    // Escape and closing the window reach reject, so they pass through the same OnQueryCancel
    // check as the Cancel button.
    onCancel();
}

CRuntimeClass *CKRPropertySheetEx::GetRuntimeClass() const
{
    return &classCKRPropertySheetEx;
}
