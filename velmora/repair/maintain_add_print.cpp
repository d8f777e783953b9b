#include "maintain_add_form.h"

#include "app_context.h"
#include "dataset.h"
#include "helpers.h"
#include "maintain_history.h"
#include "report_preview.h"
#include "tfdata.h"

#include <QComboBox>

// The ticket's fields by column name, the three-way and yes/no answers as
// their texts, and the three variables the ticket's templates ask for.
ReportData TFMaintain_add_form::reportData() const
{
    ReportData data;
    const DataSet &ds = *ADOQuery1;
    for (const Field &f : ds.fields()) {
        const QVariant v = ds.value(f.name);
        data.set(f.name, f.kind == ColumnKind::DateTime ? ticketDateText(v) : sqlvalue::toString(v));
    }
    data.set(QStringLiteral("MerchandiseName"), DBEdit20->currentText());
    data.set(QStringLiteral("SFBXText"), warrantyText(ds.value(QStringLiteral("SFBX"))));
    data.set(QStringLiteral("SFTGBJText"), warrantyText(ds.value(QStringLiteral("SFTGBJ"))));
    const auto yesFirst = [&ds](const char *field) {
        return sqlvalue::toBool(ds.value(QString::fromLatin1(field))) ? QStringLiteral("否") : QStringLiteral("是");
    };
    data.set(QStringLiteral("FTWZText"), yesFirst("FTWZ"));
    data.set(QStringLiteral("FWTDText"), yesFirst("FWTD"));
    data.set(QStringLiteral("StatesText"),
             sqlvalue::toBool(ds.value(QStringLiteral("States"))) ? QStringLiteral("未结") : QStringLiteral("已结"));
    const QVariant color = ds.value(QStringLiteral("ColorID"));
    data.set(QStringLiteral("colorname_"), color.isNull() ? QString() : GetColorName(app_.data, sqlvalue::toInt(color)));
    data.set(QStringLiteral("acceptname_"), DBComboBox2->currentText());
    data.set(QStringLiteral("myclerk"), DBComboBox4->currentText().trimmed());
    return data;
}

void TFMaintain_add_form::printTicket(const QString &report)
{
    // The row goes into the cache only; nothing reaches the server until 确定.
    if (!store())
        return;
    if (ADOQuery1->isEditing())
        ADOQuery1->post();
    PrintReport(app_, this, report, reportData());
}
