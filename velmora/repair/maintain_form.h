#pragma once
// 维修单: the list of repair tickets, its search and the entry dialog's commands.
#include "list_window.h"

class DataSet;
class DBGrid;
class QPushButton;
class ReportPanel;
class TFMaintain_add_form;

class TFMaintain_form : public ListWindow {
    Q_OBJECT
public:
    explicit TFMaintain_form(AppContext &app, QWidget *parent = nullptr);
    ~TFMaintain_form() override;

    // Its filters: number, dates, imei, state, model, buyer, warranty.
    ReportPanel *search() const { return search_; }
    DataSet *ADOQuery2;
    DBGrid *DBGrid1;
    QPushButton *EditButton, *AddButton, *DeleteButton, *ExportButton, *PrintButton;

    // 查找 (Ctrl+F): false when it found nothing (after "没有符合条件的记录。").
    bool find();
    void add();
    void modify();
    void remove();
    // The search's WHERE part and its bound values, as 查找 runs it.
    QString condition(Params &params) const;
    // Leaving the model box: its text becomes the goods' name, or nothing.
    void normaliseModel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runTicket(TFMaintain_add_form &form);
    ReportPanel *search_;
    QString lastSql_;
    Params lastParams_;
};
