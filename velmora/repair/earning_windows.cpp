// Repair income and the lists of the parts and income bills.
#include "bill_frame.h"
#include "earning_bill.h"
#include "repair_bill_lists.h"
#include "window_catalog.h"

void registerRepairEarningWindows(WindowCatalog &catalog)
{
    // Each command opens the list; its 增加 opens the bill.
    const QList<std::pair<const char *, RepairListDef (*)()>> lists{{"零件消耗单", partsConsumptionList},
                                                                     {"零件退件单", partsReturnList},
                                                                     {"维修收入单", repairIncomeList}};
    for (const auto &[command, def] : lists)
        catalog.addWindow(QString::fromUtf8(command), [def](AppContext &app, QWidget *parent) -> QWidget * {
            return new TFRepairBillList(app, def(), parent);
        });
    catalog.addBill(QStringLiteral("维修收入单"), newBill<TFMaintain_earning>);
}
