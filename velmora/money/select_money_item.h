#pragma once
// The income and expense item dialog: a tree of the two kinds, the items of
// the chosen kind, a search over both; 确定 hands back the current item.
#include <QDialog>

class DBGrid;
class DataSet;
class QLineEdit;
class QPushButton;
class QTreeWidget;
struct AppContext;

class TFMoney_select : public QDialog {
    Q_OBJECT
public:
    // itemType: 0 opens on the income items, 1 on the expense items.
    TFMoney_select(AppContext &app, int itemType, QWidget *parent = nullptr);

    void showKind(int itemType);
    // 查找 (Ctrl+F): names containing the typed text, of both kinds.
    void find();
    QString itemId() const;
    QString itemName() const;

    QTreeWidget *TreeView1;
    DBGrid *DBGridEh1;
    DataSet *query;
    QLineEdit *Edit1;
    QPushButton *FindButton, *OkButton, *CancelButton;

private:
    void choose();
    void showColumns();
    AppContext &app_;
};

// Opens the item dialog on that kind; on 确定 writes the item's ID and name
// and returns true, otherwise leaves both as they were.
bool PickMoneyItem(AppContext &app, QWidget *parent, int itemType, QString &itemId, QString &itemName);
