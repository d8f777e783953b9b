// An editable list: a strip of New, Delete, Move Up and Move Down buttons
// over a list widget, a spare empty last line for adding, and in-place
// editing of a line (with a "..." browse button for file lists).
#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;
class QWidget;

class SECListBoxEditor : public QObject {
public:
    // Attach flags.
    static constexpr unsigned LBE_BROWSE = 0x1;
    static constexpr unsigned LBE_TOOLTIPS = 0x4 | 0x8;
    static constexpr unsigned LBE_SHORTCUTS = 0x10;
    static constexpr unsigned LBE_NOSPARE = 0x40;
    static constexpr unsigned LBE_NEW = 0x100;
    static constexpr unsigned LBE_DELETE = 0x200;
    static constexpr unsigned LBE_UP = 0x400;
    static constexpr unsigned LBE_DOWN = 0x800;

    // Notification codes the page's OnCommand receives for the list.
    static constexpr int LBN_SELCHANGE = 1;
    static constexpr int LBE_LINECHANGED = 0x7001;
    static constexpr int LBE_LINEREMOVED = 0x7002;

    SECListBoxEditor();
    ~SECListBoxEditor() override;

    // Takes over the page's list widget with the given id.
    bool Attach(QWidget *page, int listId, unsigned flags);
    // The caption of the button strip.
    void SetWindowText(const QString &text);

    void DoNew();
    void DoDelete();
    void DoMoveUp();
    void DoMoveDown();
    // Starts editing the selected line with this text (null: its own).
    void EditSelected(const QString *initial = nullptr);
    bool IsEditing() const { return m_edit != nullptr; }
    // Ends an open edit as Enter would.
    void CommitEdit() { EndEdit(End::Commit); }
    QLineEdit *InPlaceEdit() const { return m_edit; }
    QPushButton *BrowseButton() const { return m_browse; }
    QListWidget *List() const { return m_list; }
    QWidget *Strip() const { return m_strip; }

protected:
    // A typed character that starts an edit: the first character of the
    // edit, an empty string for an empty edit, or null to drop it.
    virtual std::optional<QString> StartCharacter(QChar c) const;
    // The "..." button: a new text for the edit, or none.
    virtual std::optional<QString> Browse(const QString &current);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class End { Commit, Cancel };
    void EndEdit(End how);
    void EnsureSpare();
    bool IsSpare(int row) const;
    // The control of the page that Tab (or Shift+Tab) reaches from the list.
    QWidget *PageNeighbour(bool next) const;
    void Tell(int code);

    QWidget *m_page = nullptr;
    QListWidget *m_list = nullptr;
    QWidget *m_strip = nullptr;
    QLabel *m_caption = nullptr;
    QLineEdit *m_edit = nullptr;
    QPushButton *m_browse = nullptr;
    QListWidgetItem *m_editItem = nullptr;
    bool m_editFromNew = false;
    int m_listId = 0;
    unsigned m_flags = 0;
};

// File lists: the "..." button opens a file.
class SECListBoxFileEditor : public SECListBoxEditor {
public:
    bool Attach(QWidget *page, int listId, unsigned flags)
    {
        return SECListBoxEditor::Attach(page, listId, flags | LBE_BROWSE);
    }
    void SetFileDialogTitle(const QString &title) { m_title = title; }
    void SetFilter(const QString &filter) { m_filter = filter; }
    void SetStartPath(const QString &path) { m_start = path; }
    void SetDefaultExtension(const QString &extension) { m_extension = extension; }

protected:
    std::optional<QString> Browse(const QString &current) override;

private:
    QString m_title;
    QString m_filter;
    QString m_start;
    QString m_extension;
};

// The transform list of the MST wizard.
class CTransformListBox : public SECListBoxFileEditor {
public:
    CTransformListBox() { SetDefaultExtension(QStringLiteral("mst")); }

protected:
    std::optional<QString> StartCharacter(QChar c) const override;
};
