// The ticket's boxes that look their text up when left, and the quick fills.
#include "maintain_add_form.h"

#include "app_context.h"
#include "dataset.h"
#include "dialogs.h"
#include "helpers.h"
#include "schema/schema.h"
#include "select_goods.h"
#include "tfdata.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {
const QString kTable = QStringLiteral("Maintain");
}

QString TFMaintain_add_form::modelText() const { return DBEdit20->currentText().trimmed(); }

bool TFMaintain_add_form::resolveModel(QString &id)
{
    const QString typed = modelText();
    // The name shown may be shared by other goods: an untouched box keeps the ticket's.
    if (typed == modelShown_) {
        id = modelId_;
        return true;
    }
    Database &db = app_.data.ADOConnection1;
    QString found = typed; // a goods number, or an unknown model stored as typed
    const bool isNumber =
        db.scalar(QStringLiteral("SELECT MerchandiseID FROM Merchandise WHERE MerchandiseID = :aa"), {{QStringLiteral("aa"), typed}})
            .isValid();
    const RowSet named = isNumber ? RowSet()
                                  : db.query(QStringLiteral("SELECT MerchandiseID FROM Merchandise WHERE MerchandiseName = :bb "
                                                            "ORDER BY MerchandiseID"),
                                             {{QStringLiteral("bb"), typed}});
    if (named.size() == 1) {
        found = sqlvalue::toString(named.value(0, 0));
    } else if (named.size() > 1) {
        // Namesakes: the user says which one, as in the partner boxes.
        TFSelect_commodity picker(app_, this);
        picker.CheckBox2->setChecked(true);
        picker.Edit2->setText(typed);
        picker.find();
        if (app_.dialogs.exec(&picker) != QDialog::Accepted || app_.vars.SelMerchandiseID.isEmpty())
            return false;
        found = app_.vars.SelMerchandiseID;
        DBEdit20->setEditText(app_.vars.SelMerchandiseName.trimmed());
    }
    id = modelId_ = found;
    modelShown_ = modelText();
    return true;
}

void TFMaintain_add_form::leaveModel()
{
    // A model too long for its column stays in the box; 确定 refuses it.
    QString id;
    if (resolveModel(id) && ADOQuery1->recNo() >= 0 && id.size() <= schema::columnWidth(kTable, QStringLiteral("MerchandiseID")))
        ADOQuery1->setValue(QStringLiteral("MerchandiseID"), id);
}

void TFMaintain_add_form::leaveImei()
{
    const QVariant sn = app_.data.ADOConnection1.scalar(QStringLiteral("SELECT SN FROM NumberBuyDetail WHERE Number = :aa"),
                                                        {{QStringLiteral("aa"), box(QStringLiteral("IMEI"))->text()}});
    if (sn.isValid())
        box(QStringLiteral("SN"))->setText(sqlvalue::toString(sn));
}

void TFMaintain_add_form::leaveClerks()
{
    ResolveClerkBox(app_.data, DBComboBox4, clerkId_);
    if (!DBComboBox2->currentText().trimmed().isEmpty())
        ResolveClerkBox(app_.data, DBComboBox2, engineerId_);
    else
        engineerId_.clear();
}

void TFMaintain_add_form::quickFill(QComboBox *from)
{
    const QString phrase = from->currentText();
    QLineEdit *target = box(quickFillField_.value(from));
    if (phrase.isEmpty() || !target)
        return;
    const QString next = target->text() + QLatin1Char(' ') + phrase;
    // A phrase that would overflow the field is not appended: the save would fail.
    const int width = schema::columnWidth(kTable, target->objectName());
    if (width <= 0 || next.size() <= width)
        target->setText(next);
}
