#pragma once
// The month a wage sheet is made for or opened from: year and month, and for a
// computation the wage period's two dates.
#include "wage_sheet.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QPushButton;

class TFPay_account : public QDialog {
    Q_OBJECT
public:
    enum class Purpose { Compute, Open };
    // today: the clock's date; the combos show its year and month.
    TFPay_account(Purpose purpose, const QDate &today, QWidget *parent = nullptr);

    // The chosen month; the dates only for a computation.
    wages::SheetMonth chosen() const;

    QComboBox *YearBox, *MonthBox;
    QWidget *DateRow; // hidden when opening
    QDateEdit *BeginDate, *EndDate;
    QPushButton *OkButton, *CancelButton;

private:
    Purpose purpose_;
};
