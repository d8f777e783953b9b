#pragma once
// 往来限额: a partner's credit limit, opened from 往来统计 on its current row.
#include "money.h"

#include <QDialog>

class NumericEdit;
class QLineEdit;
class QPushButton;
struct AppContext;

class TFStat_limitation : public QDialog
{
    Q_OBJECT
public:
    TFStat_limitation(AppContext &app, const QString &clientId, const QString &clientName, const Money &upper,
                      QWidget *parent = nullptr);

    QLineEdit *NameEdit;    // 单位名称：, read-only
    NumericEdit *UpperEdit; // 金额上限：
    QPushButton *OkButton, *CancelButton;

    // 确定 (or Enter in the amount): stored and closed; refused, said with
    // the amount kept for another try.
    void save();

private:
    AppContext &app_;
    QString clientId_;
};

// The dialog for a partner; a system partner is refused with a word. True
// when a limit was stored.
bool EditClientLimit(AppContext &app, QWidget *parent, const QString &clientId);
