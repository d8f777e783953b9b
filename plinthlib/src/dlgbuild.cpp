/*
 * Builds dialog controls into box layouts in the manner of a dialog template. Each helper creates
 * its widget with the layout's widget as parent, names it by id, and places it through place(),
 * which also links a preceding mnemonic label to the new control. Labels show their text without
 * ampersands until they get a buddy, then switch back to the original text so Qt draws the
 * underline. Sorted drop-down lists carry a property that addString reads to keep them in order.
 */
#include "plinth/dlgbuild.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace plinth::dlg {

void setId(QWidget *w, int id)
{
    // kNoId leaves the object name untouched, so such a control cannot be found by id.
    if (id != kNoId)
        w->setObjectName(QString::number(id));
}

QString staticText(const QString &text)
{
    QString out;
    // For example, "&Save && Exit" becomes "Save & Exit", and a lone '&' at the end is dropped.
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            // "&x" marks a mnemonic, drawn without the ampersand; "&&" is one.
            if (i + 1 >= text.size() || text[i + 1] != QLatin1Char('&'))
                continue;
            ++i;
        }
        out += text[i];
    }
    return out;
}

namespace {
const char kMnemonic[] = "plinthMnemonic";
} // namespace

void buddy(QLabel *label, QWidget *control)
{
    // Only labels made by label() with an '&' carry the stored text; any other label keeps its
    // plain text and gets no buddy.
    const QString text = label->property(kMnemonic).toString();
    if (text.isEmpty())
        return;
    label->setText(text);
    label->setBuddy(control);
}

namespace {

// A label with a mnemonic gives the focus to the control placed after it,
// as a dialog's static text does; until then it shows its text plainly.
void takeBuddy(QBoxLayout *layout, QWidget *w)
{
    // A label never becomes another label's buddy, and the first control in a layout has nothing
    // before it.
    if (qobject_cast<QLabel *>(w) || layout->count() == 0)
        return;
    // The last item may be a spacer or a nested layout, whose widget() is null, and then no buddy
    // is set.
    auto *previous = qobject_cast<QLabel *>(layout->itemAt(layout->count() - 1)->widget());
    if (previous && !previous->buddy())
        buddy(previous, w);
}

template <class W>
W *place(QBoxLayout *layout, W *w, int id)
{
    setId(w, id);
    // takeBuddy runs before addWidget, so the layout's last item is still the previous control.
    takeBuddy(layout, w);
    layout->addWidget(w);
    return w;
}
// Null when the layout is not yet installed on a widget.
QWidget *owner(QBoxLayout *layout)
{
    return layout->parentWidget();
}
} // namespace

QCheckBox *checkBox(QBoxLayout *layout, int id, const QString &text)
{
    return place(layout, new QCheckBox(text, owner(layout)), id);
}

QRadioButton *radio(QBoxLayout *layout, int id, const QString &text)
{
    auto *r = place(layout, new QRadioButton(text, owner(layout)), id);
    return r;
}

QLabel *label(QBoxLayout *layout, int id, const QString &text)
{
    auto *l = place(layout, new QLabel(staticText(text), owner(layout)), id);
    l->setWordWrap(true);
    // Any '&', even one that occurs only as "&&", causes the text to be stored so that buddy() can
    // restore it for Qt's mnemonic drawing.
    if (text.contains(QLatin1Char('&')))
        l->setProperty(kMnemonic, text);
    return l;
}

QLineEdit *edit(QBoxLayout *layout, int id)
{
    return place(layout, new QLineEdit(owner(layout)), id);
}

QPushButton *button(QBoxLayout *layout, int id, const QString &text)
{
    return place(layout, new QPushButton(text, owner(layout)), id);
}

QComboBox *dropDownList(QBoxLayout *layout, int id, bool sorted)
{
    auto *c = place(layout, new QComboBox(owner(layout)), id);
    // addString reads this property to choose between appending and ordered insertion.
    c->setProperty("sorted", sorted);
    return c;
}

QGroupBox *groupBox(QBoxLayout *layout, int id, const QString &title)
{
    return place(layout, new QGroupBox(title, owner(layout)), id);
}

QWidget *heading(QBoxLayout *layout, int titleId, const QString &title, int lineId, int iconId,
                 const QString &iconPath, int textId, const QString &text)
{
    // The heading is added straight to the layout rather than through place(). As a result, a
    // label before it does not take it as buddy, and the box itself gets no id.
    auto *box = new QWidget(owner(layout));
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    auto *t = new QLabel(staticText(title), box);
    setId(t, titleId);
    QFont bold = t->font();
    bold.setBold(true);
    t->setFont(bold);
    auto *line = new QFrame(box);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    setId(line, lineId);
    top->addWidget(t);
    top->addWidget(line, 1);
    v->addLayout(top);
    auto *row = new QHBoxLayout;
    auto *icon = new QLabel(box);
    icon->setFixedSize(20, 20);
    // Without an icon path, the 20 x 20 label stays empty but still takes up its space.
    if (!iconPath.isEmpty())
        icon->setPixmap(QIcon(iconPath).pixmap(20, 20));
    setId(icon, iconId);
    row->addWidget(icon, 0, Qt::AlignTop);
    if (!text.isEmpty()) {
        auto *explain = new QLabel(staticText(text), box);
        explain->setWordWrap(true);
        setId(explain, textId);
        row->addWidget(explain, 1);
    } else {
        // With no explanatory text, a stretch holds the icon at the left.
        row->addStretch(1);
    }
    v->addLayout(row);
    layout->addWidget(box);
    return box;
}

int addString(QComboBox *combo, const QString &text)
{
    if (!combo->property("sorted").toBool()) {
        combo->addItem(text);
        return combo->count() - 1;
    }
    // A new entry goes after every entry that compares equal or less ignoring case, so equal
    // entries keep their insertion order. Adding "banana" to apple, Cherry gives index 1, and
    // "APPLE" also lands at index 1, after "apple".
    int at = 0;
    while (at < combo->count() && combo->itemText(at).compare(text, Qt::CaseInsensitive) <= 0)
        ++at;
    combo->insertItem(at, text);
    return at;
}

} // namespace plinth::dlg
