#pragma once
// 工资表: the window's own wage sheet, made for a month (生成/计算), opened
// from the archive (打开) or gathered by a search (查找), typed into cell by
// cell and archived as the sheet's month (保存).
#include "list_window.h"

class ReportPanel;

class TFPay_list : public ListWindow {
    Q_OBJECT
public:
    explicit TFPay_list(AppContext &app, QWidget *parent = nullptr);
    ~TFPay_list() override;

    DataSet *sheet() const { return Temp_Wage; }
    DBGrid *grid() const { return grid_; }
    // Its filters: clerkId, clerkName, department, duty.
    ReportPanel *search() const { return search_; }
    const QString &sheetKey() const { return key_; }
    // The month 保存 archives the sheet as.
    int year() const { return year_; }
    int month() const { return month_; }
    bool saved() const { return saved_; }

    void compute();
    void openMonth();
    void find();
    void removeRow();
    bool save();
    void printSheet();

    QPushButton *PrintButton, *ComputeButton, *OpenButton, *ExportButton;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void reload();
    void shape();
    void dropSheet();

    DataSet *Temp_Wage;
    DBGrid *grid_;
    ReportPanel *search_;
    QString key_;
    int year_, month_;
    bool saved_ = true;
};
