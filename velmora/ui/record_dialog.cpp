// The record form: one data set row edited in a dialog of labelled boxes.
#include "list_parts.h"
#include "list_window.h"

#include "dataset.h"
#include "dialogs.h"
#include "keys.h"
#include "numeric_edit.h"
#include "schema/schema.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <climits>

// ---- record dialog ---------------------------------------------------------------------

namespace
{
// Tells load and store how to read and write each bound editor. The static_casts there rely on
// each add method pairing this kind with the widget type it creates.
enum Kind { TextKind, MemoKind, ChoiceKind, LookupKind, DateKind, RadioKind };
}

// The add methods append rows to the form layout. finish has to come last: it adds the button row
// below the form and loads the current row into the editors.
RecordDialog::RecordDialog(DataSet &ds, const QString &objectName, const QString &caption, QWidget *parent)
    : QDialog(parent), ds_(ds), form_(new QFormLayout), outer_(new QVBoxLayout(this))
{
    setObjectName(objectName);
    setWindowTitle(caption);
    outer_->addLayout(form_);
    FormKeys::install(this, FormKeys::EnterMoves | FormKeys::ArrowsMove | FormKeys::EscCloses);
}

QLineEdit *RecordDialog::addText(const QString &field, const QString &label, bool password)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(field);
    if (password)
        e->setEchoMode(QLineEdit::Password);
    // The box holds what its column holds: its width, or an amount.
    if (const int width = schema::columnWidth(ds_.updateTable(), field); width > 0)
        holdTextWidth(e, width);
    if (ds_.hasField(field) && ds_.field(field).kind == ColumnKind::Money) {
        NumberFormat amount = NumberFormat::money();
        amount.negative = true;
        e->setValidator(new NumberValidator(amount, e));
    }
    form_->addRow(label, e);
    bindings_.append({field, e, TextKind});
    return e;
}

QWidget *RecordDialog::addMemo(const QString &field, const QString &label)
{
    auto *e = new QPlainTextEdit(this);
    e->setObjectName(field);
    e->setTabChangesFocus(true);
    form_->addRow(label, e);
    bindings_.append({field, e, MemoKind});
    return e;
}

QComboBox *RecordDialog::addChoice(const QString &field, const QString &label, const QStringList &items,
                                   bool editable)
{
    auto *c = new QComboBox(this);
    c->setObjectName(field);
    c->setEditable(editable);
    c->addItems(items);
    form_->addRow(label, c);
    bindings_.append({field, c, ChoiceKind});
    return c;
}

QComboBox *RecordDialog::addLookup(const QString &field, const QString &label,
                                   const QList<QPair<QVariant, QString>> &items)
{
    auto *c = new QComboBox(this);
    c->setObjectName(field);
    // Index 0 is an empty entry with a null id. This lets a lookup be left blank, and load falls
    // back to it when no id matches.
    c->addItem(QString(), QVariant());
    for (const auto &[id, name] : items)
        c->addItem(name, id);
    form_->addRow(label, c);
    bindings_.append({field, c, LookupKind});
    return c;
}

QWidget *RecordDialog::addDate(const QString &field, const QString &label)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(field);
    e->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    form_->addRow(label, e);
    bindings_.append({field, e, DateKind});
    return e;
}

QWidget *RecordDialog::addRadios(const QString &field, const QString &label, const QString &title,
                                 const QList<QPair<QString, QVariant>> &choices)
{
    // Without a title the radios sit in a plain widget. Either way the container is the bound
    // editor, and load and store find its radio children again.
    QWidget *box = title.isEmpty() ? new QWidget(this) : new QGroupBox(title, this);
    box->setObjectName(field);
    auto *l = new QHBoxLayout(box);
    auto *group = new QButtonGroup(box);
    int i = 0;
    for (const auto &[text, value] : choices) {
        auto *r = new QRadioButton(text, box);
        r->setObjectName(field + QString::number(i));
        // Each button carries its stored value in a dynamic property, which load compares against
        // and store reads back.
        r->setProperty("value", value);
        group->addButton(r, i++);
        l->addWidget(r);
    }
    form_->addRow(label, box);
    bindings_.append({field, box, RadioKind});
    return box;
}

// Field names match case-insensitively. When a field is bound twice, the first binding is
// returned.
QWidget *RecordDialog::editor(const QString &field) const
{
    for (const Binding &b : bindings_)
        if (b.field.compare(field, Qt::CaseInsensitive) == 0)
            return b.editor;
    return nullptr;
}

// Line edits and memos stay focusable when read-only. Every other editor kind is disabled instead.
void RecordDialog::setReadOnly(const QString &field, bool on)
{
    QWidget *w = editor(field);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setReadOnly(on);
    else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
        m->setReadOnly(on);
    else if (w)
        w->setEnabled(!on);
}

void RecordDialog::finish()
{
    auto *row = new QHBoxLayout;
    okButton = listparts::plainButton(this, QStringLiteral("OkButton"), QStringLiteral("确定"));
    cancelButton = listparts::plainButton(this, QStringLiteral("CancelButton"), QStringLiteral("取消"));
    row->addStretch();
    row->addWidget(okButton);
    row->addWidget(cancelButton);
    outer_->addLayout(row);
    // An onOk handler, when set, replaces the default store-and-accept entirely. In that case the
    // row changes only if the handler calls store itself.
    connect(okButton, &QPushButton::clicked, this, [this] {
        if (onOk)
            onOk();
        else if (store())
            accept();
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    load();
}

void RecordDialog::load()
{
    for (const Binding &b : bindings_) {
        const QVariant v = ds_.value(b.field);
        const Field &f = ds_.field(b.field);
        switch (b.kind) {
        case TextKind:
            // Money is shown with two decimals. An invalid variant, or any other kind, goes
            // through sqlvalue::toString.
            static_cast<QLineEdit *>(b.editor)->setText(f.kind == ColumnKind::Money && v.isValid()
                                                            ? v.value<Money>().toString(2)
                                                            : sqlvalue::toString(v));
            break;
        case MemoKind:
            static_cast<QPlainTextEdit *>(b.editor)->setPlainText(sqlvalue::toString(v));
            break;
        case ChoiceKind: {
            auto *c = static_cast<QComboBox *>(b.editor);
            if (c->isEditable())
                c->setCurrentText(sqlvalue::toString(v));
            else
                c->setCurrentIndex(c->findText(sqlvalue::toString(v)));
            break;
        }
        case LookupKind: {
            auto *c = static_cast<QComboBox *>(b.editor);
            int at = 0;
            // Starts at 1 to skip the blank entry. Ids are compared as strings, the last match
            // wins, and a null value keeps index 0.
            for (int i = 1; i < c->count(); ++i)
                if (v.isValid() && !v.isNull() && c->itemData(i).toString() == v.toString())
                    at = i;
            c->setCurrentIndex(at);
            break;
        }
        case DateKind: {
            const QDateTime dt = sqlvalue::toDateTime(v);
            static_cast<QLineEdit *>(b.editor)->setText(
                dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd")) : QString());
            break;
        }
        case RadioKind:
            for (QRadioButton *r : b.editor->findChildren<QRadioButton *>()) {
                // Auto-exclusivity is lifted while each button is set, so that all of them can be
                // unchecked when the value is null or matches none. The blocker keeps toggled
                // signals quiet while this happens.
                QSignalBlocker block(r);
                r->setAutoExclusive(false);
                r->setChecked(v.isValid() && !v.isNull() && r->property("value").toString() == v.toString());
                r->setAutoExclusive(true);
            }
            break;
        }
    }
}

bool RecordDialog::store()
{
    // Everything is checked before the row changes, so a refusal changes nothing.
    QList<QPair<QString, QVariant>> values;
    for (const Binding &b : bindings_) {
        const Field &f = ds_.field(b.field);
        QVariant v;
        // set becomes false only for a radio group with nothing checked, which leaves that field
        // untouched.
        bool set = true;
        switch (b.kind) {
        case TextKind: {
            const QString t = static_cast<QLineEdit *>(b.editor)->text();
            if (f.kind == ColumnKind::Money) {
                bool ok = true;
                // A Money text is parsed with Money::parse, without the number format's limit. An
                // empty box stores a default Money rather than null.
                const Money m = t.trimmed().isEmpty() ? Money() : Money::parse(t.trimmed(), &ok);
                if (!ok) {
                    if (onInvalid)
                        onInvalid(QStringLiteral("请输入正确的金额。"));
                    b.editor->setFocus();
                    return false;
                }
                v = QVariant::fromValue(m);
            } else {
                // A key is kept in one form: trimmed here, where it is typed (a password as typed).
                const bool secret = static_cast<QLineEdit *>(b.editor)->echoMode() != QLineEdit::Normal;
                v = secret ? t : t.trimmed();
            }
            break;
        }
        case MemoKind:
            v = static_cast<QPlainTextEdit *>(b.editor)->toPlainText();
            break;
        // An editable combo stores whatever text is typed, not only the listed items.
        case ChoiceKind:
            v = static_cast<QComboBox *>(b.editor)->currentText();
            break;
        case LookupKind:
            // The blank lookup entry stores an invalid QVariant, which the write loop below treats
            // as empty.
            v = static_cast<QComboBox *>(b.editor)->currentData();
            break;
        case DateKind: {
            // Only an empty date leaves v invalid. Filled text must parse with the exact
            // yyyy-MM-dd format, or the dialog reports it, focuses the box and stops before
            // anything is written.
            const QString t = static_cast<QLineEdit *>(b.editor)->text().trimmed();
            if (!t.isEmpty()) {
                const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
                if (!d.isValid()) {
                    if (onInvalid)
                        onInvalid(QStringLiteral("请输入正确的日期（年-月-日）。"));
                    b.editor->setFocus();
                    return false;
                }
                // The date is stored as a datetime at midnight.
                v = QDateTime(d, QTime(0, 0));
            }
            break;
        }
        case RadioKind:
            set = false;
            for (QRadioButton *r : b.editor->findChildren<QRadioButton *>())
                if (r->isChecked()) {
                    v = r->property("value");
                    set = true;
                }
            break;
        }
        if (set)
            values.append({b.field, v});
    }
    // Writes happen in binding order, only after every editor has been read and checked.
    for (const auto &[field, v] : values) {
        const QVariant old = ds_.value(field);
        // A write is skipped when the old and new values are both null or both show as empty text,
        // so null and an empty string are never swapped for each other.
        const bool bothEmpty = (!old.isValid() || old.isNull() || sqlvalue::toString(old).isEmpty()) &&
                               (!v.isValid() || v.isNull() || sqlvalue::toString(v).isEmpty());
        if (!bothEmpty)
            ds_.setValue(field, v);
    }
    return true;
}
