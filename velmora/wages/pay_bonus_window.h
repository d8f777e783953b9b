#pragma once
// 提成工资: a month's commission per clerk, computed by quantity or by rate,
// shown in one of two grids over the same rows; items are chosen per clerk in
// the quantity view and every change waits in the cache until 保存.
#include "list_window.h"

class ReportPanel;

class TFPay_bonus : public ListWindow {
    Q_OBJECT
public:
    explicit TFPay_bonus(AppContext &app, QWidget *parent = nullptr);
    ~TFPay_bonus() override;

    DataSet *rows() const { return PutCost; }
    DBGrid *quantityGrid() const { return amountGrid_; }
    DBGrid *rateGrid() const { return rateGrid_; }
    bool rateShown() const;
    // Its filters: clerkId, clerkName, depart, master, handset, numbers (sales
    // bounds, from and to), itemId, itemName.
    ReportPanel *searchBar() const { return search_; }

    void computeByQuantity();
    void computeByRate();
    void openMonth();
    void find();
    bool save();
    void deleteCurrent();
    void printList();
    // The 提成项目编号 button of the current row: the item picker.
    void pickItem();

    QPushButton *PrintButton, *AmountButton, *RateButton, *OpenButton, *ExportButton;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void compute(bool byRate);
    void showView(bool rate);
    void listMonth(int year, int month);
    void list(const QString &where, const Params &params);
    void chooseItem(DataSet &ds);
    // Changes in the cache are saved or dropped, as the user says, before
    // the list is replaced; false keeps the list (a failed save).
    bool settleChanges();

    DataSet *PutCost;
    DBGrid *amountGrid_;
    DBGrid *rateGrid_;
    ReportPanel *search_;
};
