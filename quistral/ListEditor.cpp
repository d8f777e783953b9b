/*
 * Turns a list widget on a property page into an editable list. Attach finds the list by its id,
 * puts a caption and button strip above it, keeps an empty spare line at the end unless
 * LBE_NOSPARE is set, and filters the list's keys. Buttons and shortcuts run DoNew, DoDelete,
 * DoMoveUp and DoMoveDown. F2, typing or DoNew open a line edit laid over the row, and EndEdit
 * then writes, drops or removes the line. Changes reach the page through Tell, with the list id as
 * the command id, and subclasses decide what a typed character starts and what the browse button
 * returns.
 */
#include "ListEditor.h"

#include "plinth/dialogs.h"
#include "plinth/module.h"
#include "plinth/propsheet.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace {

// One strip button: the attach flag that shows it, a bitmap key looked up in the module's
// resources, a string id for its tooltip, its object name, and the style icon used when the bitmap
// is missing.
struct StripButton {
    unsigned flag;
    unsigned bitmap;
    unsigned tip;
    const char *name;
    QStyle::StandardPixmap fallback;
};
// Left to right.
constexpr StripButton kButtons[] = {
    {SECListBoxEditor::LBE_NEW, 20516, 20531, "New", QStyle::SP_FileDialogNewFolder},
    {SECListBoxEditor::LBE_DELETE, 20517, 20532, "Delete", QStyle::SP_TrashIcon},
    {SECListBoxEditor::LBE_UP, 20518, 20533, "Move Up", QStyle::SP_ArrowUp},
    {SECListBoxEditor::LBE_DOWN, 20519, 20534, "Move Down", QStyle::SP_ArrowDown},
};

// Strips trailing whitespace only, so "  a b  " becomes "  a b"; an all-blank text ends empty.
QString TrimEnd(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

} // namespace

SECListBoxEditor::SECListBoxEditor() = default;
SECListBoxEditor::~SECListBoxEditor() = default;

// Returns false when the page has no QListWidget whose object name is the decimal listId, though
// the page, id and flags are stored even then. The strip is a sibling of the list, so it only
// lands above the list when the list's parent uses a box layout that holds the list.
bool SECListBoxEditor::Attach(QWidget *page, int listId, unsigned flags)
{
    m_page = page;
    m_listId = listId;
    m_flags = flags;
    m_list = page->findChild<QListWidget *>(QString::number(listId));
    if (!m_list)
        return false;
    m_strip = new QWidget(m_list->parentWidget());
    m_strip->setObjectName(QStringLiteral("listEditorStrip"));
    m_strip->setFont(page->font());
    auto *row = new QHBoxLayout(m_strip);
    row->setContentsMargins(0, 0, 0, 0);
    m_caption = new QLabel(m_strip);
    row->addWidget(m_caption, 1);
    CTModule *module = CTModule::GetModule();
    for (const StripButton &b : kButtons) {
        if (!(flags & b.flag))
            continue;
        auto *button = new QToolButton(m_strip);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setFixedSize(22, 20);
        // Without a module this empty map sends every button to its style icon, and no tooltips
        // are set.
        const auto &bitmaps = module ? module->resources().bitmaps : decltype(module->resources().bitmaps){};
        if (auto it = bitmaps.find(b.bitmap); it != bitmaps.end())
            button->setIcon(QIcon(QString::fromUtf8(it->second)));
        else
            button->setIcon(m_strip->style()->standardIcon(b.fallback));
        // LBE_TOOLTIPS is two bits, and both must be set.
        if ((flags & LBE_TOOLTIPS) == LBE_TOOLTIPS && module)
            button->setToolTip(module->LoadString(b.tip));
        const unsigned flag = b.flag;
        connect(button, &QToolButton::clicked, this, [this, flag] {
            // An open edit is committed first, so the action works on the list as the user left
            // it.
            if (IsEditing())
                EndEdit(End::Commit);
            // kButtons holds only these four flags, so the default case is Move Down.
            switch (flag) {
            case LBE_NEW: DoNew(); break;
            case LBE_DELETE: DoDelete(); break;
            case LBE_UP: DoMoveUp(); break;
            default: DoMoveDown(); break;
            }
        });
        row->addWidget(button);
    }
    // The strip takes the list's place; the list moves below it.
    if (auto *layout = qobject_cast<QBoxLayout *>(m_list->parentWidget()->layout())) {
        const int at = layout->indexOf(m_list);
        if (at >= 0)
            layout->insertWidget(at, m_strip);
    }
    m_list->installEventFilter(this);
    // Runs after any lines the page added before Attach, so an existing empty last line becomes
    // the spare instead of a second one being added.
    EnsureSpare();
    // The page hears one selection change at attach time, so it can set itself up from the
    // starting selection.
    Tell(LBN_SELCHANGE);
    m_strip->show();
    return true;
}

void SECListBoxEditor::SetWindowText(const QString &text)
{
    if (m_caption)
        m_caption->setText(text);
}

// With ["a", ""], row 1 is the spare and row 0 is not; in LBE_NOSPARE mode no row is.
bool SECListBoxEditor::IsSpare(int row) const
{
    return !(m_flags & LBE_NOSPARE) && row == m_list->count() - 1 && m_list->item(row)->text().isEmpty();
}

void SECListBoxEditor::EnsureSpare()
{
    if (m_flags & LBE_NOSPARE)
        return;
    if (m_list->count() == 0 || !m_list->item(m_list->count() - 1)->text().isEmpty())
        m_list->addItem(QString());
}

// Walks the focus chain from the list, skipping widgets off the page, inside the list or with a
// focus proxy. It returns the first enabled, visible widget that takes Tab focus, or null once the
// walk is back at the list.
QWidget *SECListBoxEditor::PageNeighbour(bool next) const
{
    // The list's own parts (the viewport, the closing edit) are no stop; the
    // walk goes round the chain, so it wraps within the page.
    QWidget *window = m_list->window();
    for (QWidget *w = next ? m_list->nextInFocusChain() : m_list->previousInFocusChain(); w && w != m_list;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (!m_page->isAncestorOf(w) || m_list->isAncestorOf(w) || w->focusProxy())
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window))
            return w;
    }
    return nullptr;
}

void SECListBoxEditor::Tell(int code)
{
    if (auto *page = qobject_cast<CKRPropertyPageEx *>(m_page))
        page->OnCommand(unsigned(m_listId), code);
}

// For ["a", ""] the new line is inserted at row 1, giving ["a", "", ""] with row 1 being edited.
void SECListBoxEditor::DoNew()
{
    EnsureSpare();
    const int at = (m_flags & LBE_NOSPARE) ? m_list->count() : m_list->count() - 1;
    m_list->insertItem(at, QString());
    m_list->setCurrentRow(at);
    EditSelected(nullptr);
    // Set after EditSelected, which clears it; a cancelled edit then removes the inserted line.
    m_editFromNew = true;
}

// Deleting row 1 of ["a", "b", ""] leaves ["a", ""] with row 1, the spare, current.
void SECListBoxEditor::DoDelete()
{
    const int row = m_list->currentRow();
    if (row < 0 || IsSpare(row))
        return;
    delete m_list->takeItem(row);
    EnsureSpare();
    m_list->setCurrentRow(qMin(row, m_list->count() - 1));
    Tell(LBE_LINEREMOVED);
}

void SECListBoxEditor::DoMoveUp()
{
    const int row = m_list->currentRow();
    if (row <= 0 || IsSpare(row))
        return;
    QListWidgetItem *item = m_list->takeItem(row);
    m_list->insertItem(row - 1, item);
    m_list->setCurrentRow(row - 1);
}

void SECListBoxEditor::DoMoveDown()
{
    const int row = m_list->currentRow();
    // Nothing moves below the spare line.
    if (row < 0 || row + 1 >= m_list->count() || IsSpare(row) || IsSpare(row + 1))
        return;
    QListWidgetItem *item = m_list->takeItem(row);
    m_list->insertItem(row + 1, item);
    m_list->setCurrentRow(row + 1);
}

void SECListBoxEditor::EditSelected(const QString *initial)
{
    QListWidgetItem *item = m_list->currentItem();
    if (!item || IsEditing())
        return;
    m_editItem = item;
    m_editFromNew = false;
    QRect area = m_list->visualItemRect(item);
    // The edit is at least one text line plus 6 pixels high, even over a shorter row.
    area.setHeight(qMax(area.height(), m_list->fontMetrics().height() + 6));
    m_edit = new QLineEdit(m_list->viewport());
    m_edit->setObjectName(QStringLiteral("inPlaceEdit"));
    m_edit->setText(initial ? *initial : item->text());
    if (m_flags & LBE_BROWSE) {
        // The browse button is as wide as "...  " plus 6 pixels and sits at the row's right end,
        // and the edit is narrowed to stop just left of it.
        const int width = m_edit->fontMetrics().horizontalAdvance(QStringLiteral("...  ")) + 6;
        m_browse = new QPushButton(QStringLiteral("..."), m_list->viewport());
        m_browse->setObjectName(QStringLiteral("browse"));
        m_browse->setGeometry(area.right() - width + 1, area.top(), width, area.height());
        area.setRight(area.right() - width);
        connect(m_browse, &QPushButton::clicked, this, [this] {
            // When Browse returns text, it replaces the edit's text and is selected; focus goes
            // back to the edit either way.
            if (const auto chosen = Browse(m_edit->text())) {
                m_edit->setText(*chosen);
                m_edit->selectAll();
            }
            m_edit->setFocus();
        });
        m_browse->show();
    }
    m_edit->setGeometry(area);
    m_edit->installEventFilter(this);
    m_edit->show();
    m_edit->setFocus();
    // Cursor at the end with nothing selected, so typing appends to the starting text.
    m_edit->end(false);
}

void SECListBoxEditor::EndEdit(End how)
{
    if (!IsEditing())
        return;
    // Clearing m_edit first makes IsEditing false, so any EndEdit reached while the edit hides
    // returns at once.
    QLineEdit *edit = m_edit;
    QListWidgetItem *item = m_editItem;
    m_edit = nullptr;
    m_editItem = nullptr;
    edit->removeEventFilter(this);
    edit->hide();
    // deleteLater, because EndEdit is often called from eventFilter while the edit is still
    // handling its key event.
    edit->deleteLater();
    if (m_browse) {
        m_browse->hide();
        m_browse->deleteLater();
        m_browse = nullptr;
    }
    const int row = m_list->row(item);
    // A cancel sends no notification, and only an edit opened by DoNew loses its line.
    if (how == End::Cancel) {
        if (m_editFromNew)
            delete m_list->takeItem(row);
        m_editFromNew = false;
        m_list->setFocus();
        return;
    }
    m_editFromNew = false;
    const bool wasSpare = IsSpare(row);
    const QString text = TrimEnd(edit->text());
    // Blank text removes an ordinary line but leaves the spare in place.
    if (text.isEmpty()) {
        if (!wasSpare)
            delete m_list->takeItem(row);
        m_list->setCurrentRow(qMin(row, m_list->count() - 1));
    } else {
        item->setText(text); // the item keeps its data
        // Text committed into the spare makes it an ordinary line, so a new spare is added below
        // it.
        EnsureSpare();
        m_list->setCurrentItem(item);
    }
    m_list->setFocus();
    // Sent after every commit, including one that removed the line.
    Tell(LBE_LINECHANGED);
}

bool SECListBoxEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool alt = key->modifiers() & Qt::AltModifier;
    if (watched == m_edit) {
        switch (key->key()) {
        // In the edit, Enter commits, Escape cancels and F2 clicks the browse button if there is
        // one; each of these keys is consumed.
        case Qt::Key_Return:
        case Qt::Key_Enter: EndEdit(End::Commit); return true;
        case Qt::Key_Escape: EndEdit(End::Cancel); return true;
        case Qt::Key_F2:
            if (m_browse)
                m_browse->click();
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            const bool next = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            EndEdit(End::Commit);
            if (QWidget *target = PageNeighbour(next))
                target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End: {
            EndEdit(End::Commit);
            // The key is re-sent to the list without modifiers, so Down both ends the edit and
            // moves the selection.
            QKeyEvent again(QEvent::KeyPress, key->key(), Qt::NoModifier);
            QCoreApplication::sendEvent(m_list, &again);
            return true;
        }
        // Other keys reach the edit for normal typing.
        default: return false;
        }
    }
    if (watched != m_list || IsEditing())
        return QObject::eventFilter(watched, event);
    const bool shortcuts = m_flags & LBE_SHORTCUTS;
    // Insert, Delete, Alt+Up and Alt+Down work even when the matching buttons are hidden.
    if (shortcuts && key->key() == Qt::Key_Insert)
        return DoNew(), true;
    if (shortcuts && key->key() == Qt::Key_Delete)
        return DoDelete(), true;
    if (shortcuts && alt && key->key() == Qt::Key_Up)
        return DoMoveUp(), true;
    if (shortcuts && alt && key->key() == Qt::Key_Down)
        return DoMoveDown(), true;
    if (key->key() == Qt::Key_F2)
        return EditSelected(nullptr), true;
    const QString typed = key->text();
    // Only a single character typed without Ctrl or Alt while a line is current can start an edit.
    if (typed.size() == 1 && m_list->currentItem() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QChar c = typed.front();
        if (key->key() == Qt::Key_Backspace || c == QLatin1Char(' ')) {
            const QString none;
            EditSelected(&none);
            return true;
        }
        if (c.isPrint()) {
            // The character is consumed even when StartCharacter returns null.
            if (const auto start = StartCharacter(c))
                EditSelected(&*start);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

std::optional<QString> SECListBoxEditor::StartCharacter(QChar c) const
{
    return QString(c);
}

std::optional<QString> SECListBoxEditor::Browse(const QString &)
{
    // With no text returned, the base class's browse button leaves the edit unchanged.
    return std::nullopt;
}

std::optional<QString> SECListBoxFileEditor::Browse(const QString &current)
{
    plinth::OpenFileRequest request;
    request.title = m_title;
    request.filter = m_filter;
    // A set start path wins over the edit's text as the dialog's starting point.
    request.initialPath = m_start.isEmpty() ? current : m_start;
    request.defaultExtension = m_extension;
    request.mustExist = false;
    request.hideReadOnly = true;
    return plinth::OpenFile(List(), request);
}

// 'C' starts the edit with "C", '*' opens an empty edit, and a character in neither set, such as
// '.' or '-', is dropped.
std::optional<QString> CTransformListBox::StartCharacter(QChar c) const
{
    // Characters that cannot be in a path start an empty edit.
    if (QStringLiteral("/:*?\"<>|").contains(c))
        return QString();
    if (c.isLetterOrNumber() || QStringLiteral("\\#$%&()@!^~").contains(c))
        return QString(c);
    return std::nullopt;
}
