#pragma once
// What every bill window shares: the header boxes, the lines, the password
// flag, the save and close questions, the delete questions and the keys.
#include "line_column.h"

#include <QDialog>
#include <QString>

class DataSet;
class DBGrid;
class FormKeys;
class QCloseEvent;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPushButton;
struct AppContext;

// The header a bill window shows: number and date, then the partner (if any)
// on the first row; the warehouse (if any) and the handler on the second.
struct BillHeaderLayout {
    QString windowName;
    QString caption;
    QString dateLabel;
    bool hasPartner = true;
    QString partnerLabel;
    bool hasStorehouse = true;
    QString storehouseLabel;
    QString clerkLabel;
    bool clerkFirst = false; // the handler left of the warehouse
};

class BillFrame : public QDialog
{
    Q_OBJECT
public:
    DataSet *lines() const { return lines_; }
    DBGrid *grid() const { return DBGridEh1; }
    bool passwordPending() const { return passwordFlag_; }
    // The partner the bill posts to (chosen in the picker or resolved from the box).
    const QString &partnerId() const { return partnerId_; }

    // The buttons' commands.
    bool save();
    virtual void addLine() = 0;
    virtual void deleteLine() = 0;
    virtual void print() = 0;
    void exportLines();
    // Leaving the handler box / the partner box.
    void resolveClerk();
    void resolvePartner();

    QLineEdit *Enumber;
    QDateEdit *DateTimePicker1;
    QLineEdit *Edit1; // partner
    QPushButton *SelectButton;
    QComboBox *ComboBox1; // warehouse
    QComboBox *ComboBox2; // handler
    DBGrid *DBGridEh1;
    QLineEdit *Edit4; // summary
    // Made by each window in its own order.
    QPushButton *SaveButton = nullptr, *CloseButton = nullptr, *DeleteButton = nullptr, *AddButton = nullptr,
                *PrintButton = nullptr, *ExportButton = nullptr;

protected:
    BillFrame(AppContext &app, const BillHeaderLayout &header, QWidget *parent);

    // The edited lines of the bill's detail table, posted in one batch at save.
    void createLines(const QString &detailTable);
    // Shows the kind's line columns: captions, visibility, read-only cells, sums
    // in "#,###.00" and ellipsis buttons; the visible ones follow `order`.
    void showLineColumns(const QList<LineColumn> &columns, QStringList order = {});
    // The buttons, the boxes' signals, the grid's signals and the keys; the
    // window binds its own Enter on the handler box on what is returned.
    FormKeys *connectCommon(bool ctrlNAdds);
    // 删除's questions: false when there is nothing to delete or the clerk says no.
    bool mayDeleteLine(bool nothingToDelete);
    // Posts the line being edited; false when its check refused it.
    bool postEditedLine();
    void setPasswordPending() { passwordFlag_ = true; }
    // Delete presses 删除 in the window's text boxes too (the shared keys
    // leave it to the text there); the grid's cell editors keep it. Called
    // once the window's boxes are made.
    void deleteFromTextBoxes();
    bool eventFilter(QObject *watched, QEvent *event) override;

    void reject() override;
    void closeEvent(QCloseEvent *event) override;

    AppContext &app_;
    DataSet *lines_ = nullptr;
    QGridLayout *headerLayout_ = nullptr;
    bool passwordFlag_ = true;
    QString partnerId_;

private:
    virtual bool saveBill() = 0;
    virtual void ellipsis(const QString &field) = 0;
    // A line being edited that closing may drop without asking.
    virtual bool lineUntouched() const { return false; }
    // Changes to lines already stored in the window that closing would lose unasked.
    virtual bool changesPending() const { return false; }
    bool confirmClose();

    bool closing_ = false;
    bool deleteFromTextBoxes_ = false;
};
