/*
 * Marks a line edit as holding a doubtful value by setting its Base and Text colours and putting
 * the reason in its tooltip. The box's own tooltip and palette are kept in dynamic properties, so
 * clearing the mark restores them. The reason is stored as a property too, and boxMark reads it
 * back. watchImeiCheckDigit marks the current text once and then re-marks on every text change.
 */
#include "value_marks.h"

#include "imei_check.h"

#include <QLineEdit>
#include <QPalette>
#include <QVariant>

namespace {
const char *const kMark = "velmoraMark";
const char *const kOwnTip = "velmoraOwnToolTip";
const char *const kOwnPalette = "velmoraOwnPalette";
} // namespace

QColor markedBackground() { return QColor(255, 214, 214); }

QColor markedText() { return QColor(160, 0, 0); }

void markBox(QLineEdit *box, const QString &reason)
{
    const bool marked = !boxMark(box).isEmpty();
    if (reason.isEmpty()) {
        if (!marked)
            return;
        box->setToolTip(box->property(kOwnTip).toString());
        box->setPalette(box->property(kOwnPalette).value<QPalette>());
        box->setProperty(kMark, QVariant());
        return;
    }
    // The originals are saved only on the first mark, so a second reason does not overwrite them
    // with the marked look.
    if (!marked) {
        box->setProperty(kOwnTip, box->toolTip());
        box->setProperty(kOwnPalette, QVariant::fromValue(box->palette()));
    }
    // The marked palette is built from the saved original, not from the current palette.
    QPalette p = box->property(kOwnPalette).value<QPalette>();
    p.setColor(QPalette::Base, markedBackground());
    p.setColor(QPalette::Text, markedText());
    box->setPalette(p);
    box->setToolTip(reason);
    box->setProperty(kMark, reason);
}

QString boxMark(const QLineEdit *box) { return box->property(kMark).toString(); }

void watchImeiCheckDigit(QLineEdit *box)
{
    QObject::connect(box, &QLineEdit::textChanged, box, [box](const QString &text) { markBox(box, imeiCheckDigitWarning(text)); });
    markBox(box, imeiCheckDigitWarning(box->text()));
}

// A null value gets no hint.
QString imeiHint(const QVariant &value) { return value.isNull() ? QString() : imeiCheckDigitWarning(value.toString()); }
