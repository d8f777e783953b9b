#pragma once
// What every bill window shares: the header boxes, the lines, the buttons and
// their commands, the password flag, the save, close and delete questions and
// the keys. A window adds its own columns, checks and save.
#include "bill_frame_hooks.h"
#include "line_column.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QVariantMap>

class DataSet;
class DBGrid;
struct Field;
class QCloseEvent;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLayout;
class QLineEdit;
class QPushButton;
struct AppContext;
struct ReportData;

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
    QString dateColumn;      // the master's, for a saved bill shown again
};

class BillFrame : public QDialog
{
    Q_OBJECT
public:
    ~BillFrame() override;

    DataSet *lines() const { return lines_; }
    DBGrid *grid() const { return DBGridEh1; }
    bool passwordPending() const { return passwordFlag_; }
    // The partner the bill posts to (chosen in the picker or resolved from the box).
    const QString &partnerId() const { return partnerId_; }

    // The buttons' commands.
    bool save();
    virtual void addLine() = 0;
    void deleteLine(); // 删除: its questions, then the window's own removal
    virtual void print() = 0;
    void exportLines();
    // Leaving the handler box / the partner box.
    void resolveClerk();
    void resolvePartner();
    // Leaves the line being edited in the data set (a picker filling lines);
    // false when its check refused it.
    bool storeLine() { return storeEditedLine(false); }

    // A saved bill shown read-only in its own window: the header read from its
    // master (names in place of IDs), its lines; the header and the lines
    // locked, 保存, 增加 and 删除 hidden, 打印 and 导出 still there. False when
    // there is no such bill.
    bool openReadOnly(const QString &number);
    bool isReadOnly() const { return readOnly_; }

    QLineEdit *Enumber;
    QDateEdit *DateTimePicker1;
    QLineEdit *Edit1; // partner
    QPushButton *SelectButton;
    QComboBox *ComboBox1; // warehouse
    QComboBox *ComboBox2; // handler
    DBGrid *DBGridEh1;
    QLineEdit *Edit4; // summary
    QPushButton *SaveButton = nullptr, *CloseButton = nullptr, *DeleteButton = nullptr, *AddButton = nullptr,
                *PrintButton = nullptr, *ExportButton = nullptr;

protected:
    BillFrame(AppContext &app, const BillHeaderLayout &header, QWidget *parent);

    // The six buttons, made in this order: 保存, 关闭, 删除, 增加, 打印, 导出.
    void makeButtons();
    // Tab follows the widgets in this order.
    void chainTabs(const QList<QWidget *> &order);
    // The window's parts above the header, then the header and the lines, then those below.
    void layOut(const QList<QLayout *> &above, const QList<QLayout *> &below);
    // The buttons, the boxes' signals, the grid's signals and the keys (Enter
    // in the handler box goes on into the lines).
    void connectCommon(bool ctrlNAdds);
    // Delete presses 删除 in these text boxes too, or in every text box of the
    // window outside the grid when none are named (the shared keys leave it to
    // the text there). Called once the window's boxes are made.
    void deleteFromTextBoxes(QList<QWidget *> boxes = {});

    // Opening: today's date, the next number of the master table, the edited
    // lines of the detail table (posted in one batch at save).
    void openBill(const QString &masterTable, const QString &detailTable);
    // The lines of the bill whose number is shown: columns, then sums.
    void openLines();
    // After a save: the next number, no lines, no summary, the cursor in the lines.
    void startNextBill();

    // Shows the kind's line columns: captions, visibility, read-only cells, sums
    // in "#,###.00" and ellipsis buttons; the visible ones follow `order`.
    void showLineColumns(const QList<LineColumn> &columns, QStringList order = {});
    // Its parts, for a window with columns of its own: every field hidden; one
    // field's caption and visibility (null when the lines lack it); the grid's
    // columns in order with their sums and ellipsis buttons.
    void hideFields();
    Field *showField(const QString &name, const QString &caption, bool visible);
    void placeColumns(const QStringList &order, const QStringList &sums, const QStringList &ellipses);
    // A new line none of whose shown columns is filled in.
    bool blankNewLine() const;
    // Posts the line being edited; false when its check refused it.
    bool postEditedLine();
    // Stores the line being edited; with dropUnfinished an unfinished line is
    // dropped instead. False when its check refused it.
    bool storeEditedLine(bool dropUnfinished);
    // A new line after the one being edited is stored; false when that was refused.
    bool storeAndAppend();
    bool confirmSave(); // 是否确定保存？
    // A bill over the partner's limit goes on only when the clerk says so.
    bool limitAccepted(bool withinLimit);
    // Where a cell's picker opens: the cell editor, else the grid.
    QWidget *cellAnchor() const;
    void printLines(const QString &reportName, const ReportData &data);
    void setPasswordPending() { passwordFlag_ = true; }

    // The kind's hooks: its own picker, line checks, number need and save order.
    void useHooks(const BillKindHooks &hooks) { hooks_ = &hooks; }
    const BillKindHooks &hooks() const { return *hooks_; }
    // 增加 of a kind that needs a number first: false (after saying so) when there is none.
    bool numberGiven();
    // 增加 of a kind with its own picker, and a double click in one of its pick columns.
    void addPickedLines();
    void pickAgain();
    bool picksAt(const QString &field) const;
    // The kind's line checks; a refusal throws AbortError (the line is not stored).
    void runLineChecks(DataSet &ds);
    // The kind's save steps in its order; false when one stopped the save.
    bool runSaveSteps();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

    // The grid paints nothing while the lines are written or printed.
    class GridPause {
    public:
        explicit GridPause(QWidget *grid);
        ~GridPause();
        GridPause(const GridPause &) = delete;
        GridPause &operator=(const GridPause &) = delete;

    private:
        QWidget *grid_;
    };

    AppContext &app_;
    DataSet *lines_ = nullptr;
    QGridLayout *headerLayout_ = nullptr;
    bool passwordFlag_ = true;
    QString partnerId_;

private:
    virtual bool saveBill() = 0;
    // The save steps the frame leaves to the window.
    virtual bool askSave() { return confirmSave(); }
    virtual bool checkHandlers(); // the handler box resolves to a clerk
    virtual bool headerCheck(SaveStep) { return true; }
    virtual QString noPartnerMessage() const { return {}; }
    // A saved bill's header fields beyond number, date, handler and summary
    // (master columns by lower-case name).
    virtual void showSavedHeader(const QVariantMap &) {}
    virtual void ellipsis(const QString &field) = 0;
    // The columns of freshly opened lines.
    virtual void showLines() = 0;
    // What lines added or gone change: the footer's sums by default.
    virtual void linesChanged();
    // Where typing goes on in the lines (after the handler box, after a save).
    virtual void focusLines() = 0;
    // A line a save drops rather than stores.
    virtual bool lineUnfinished() const = 0;
    // 删除 once the clerk said yes: the current line by default.
    virtual void removeLine();
    virtual bool nothingToDelete() const;
    // A line being edited that closing may drop without asking.
    virtual bool lineUntouched() const { return false; }
    // Changes to lines already stored in the window that closing would lose unasked.
    virtual bool changesPending() const { return false; }
    bool confirmClose();

    QString masterTable_, dateColumn_;
    const BillKindHooks *hooks_;
    bool readOnly_ = false;
    QList<LineColumn> lineColumns_;
    QList<QObject *> deleteBoxes_;
    bool closing_ = false;
};

// A bill window fixed to one kind, under that bill's own name.
template <class Window, auto kind>
class BillOf : public Window {
public:
    explicit BillOf(AppContext &app, QWidget *parent = nullptr) : Window(app, kind(), parent) {}
};

// What the window catalogue opens for a bill.
template <class Window>
QDialog *newBill(AppContext &app, QWidget *parent)
{
    return new Window(app, parent);
}
