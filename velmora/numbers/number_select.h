#pragma once
// Numbers in a warehouse's stock as the number bills pick them: the
// candidates containing a text, the check of a typed number, and the
// selection dialog 选择号码.
#include "database.h"

#include <QDialog>
#include <QStringList>

class DBGrid;
class DataSet;
class QLineEdit;
class QPushButton;
struct AppContext;

struct NumberCandidate {
    QString number;
    QString sn;
    QString numberType;
    QString remark; // of the number's latest stock-in line
};

// The numbers in stock in the warehouse of that name whose text contains
// `fragment` (matched as every window matches typed text), minus `excluded`,
// ordered by number. Columns: Number, SN, NumberType, Remark.
QString numberCandidatesSql(Engine engine, Params &params, const QString &storehouseName, const QString &fragment,
                            const QStringList &excluded);
int numberCandidateCount(Database &db, const QString &storehouseName, const QString &fragment, const QStringList &excluded);
// The number in stock in that warehouse; false when it is not there.
bool findNumberInStore(Database &db, const QString &storehouseName, const QString &number, NumberCandidate *found = nullptr);

class TFNumber_select_number : public QDialog {
    Q_OBJECT
public:
    // tag names the calling bill: 0 transfer, 1 sale, 2 loss.
    TFNumber_select_number(AppContext &app, int tag, const QString &storehouseName, const QString &fragment,
                           const QStringList &excluded, QWidget *parent = nullptr);
    int Tag() const { return tag_; }

    // 查找 (Ctrl+F, Enter in the edit): the numbers containing the typed text.
    void find();
    // The chosen numbers in order; the current one when none is selected.
    QList<NumberCandidate> chosen() const;

    QLineEdit *Number_Edit;
    DBGrid *DBGridEh1;
    DataSet *query;
    QPushButton *FindButton, *OkButton, *CancelButton;

private:
    void list(const QString &fragment);
    void choose();
    AppContext &app_;
    int tag_;
    QString storehouse_;
    QStringList excluded_;
};
