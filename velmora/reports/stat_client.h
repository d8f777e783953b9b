#pragma once
// 顾客资料查找: the buyers recorded on sales and sales returns, one row per
// bill line that names a buyer (a union of the two kinds' line views); from a
// row its bill's lines or the buyer's record.
#include "report_window.h"
#include "search_kinds.h"

#include <QDialog>

class DataSet;
class DBGrid;
class QPushButton;
struct AppContext;

struct ClientSearch {
    std::optional<QString> name, idCard, imei;
    std::optional<DateRange> dates;
};
Statement buildClientStatement(const ClientSearch &search, Engine engine);

// The panel by key: "name", "idCard", "dates", "imei".
const QList<ReportFilterDef> &clientFilters();
ReportFilters clientValues(const ClientSearch &search);
ReportDef clientSearchReport(); // TFStat_client

// The lines of the current row's bill that carry a buyer and a known salesperson.
class TFStat_client_Detail : public QDialog {
    Q_OBJECT
public:
    TFStat_client_Detail(AppContext &app, int kind, const QString &orderId, QWidget *parent = nullptr);

    DataSet *lines;
    DBGrid *DBGridEh1;
    QPushButton *CloseButton;
};
