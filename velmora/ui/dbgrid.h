#pragma once
// The data grid every list and bill window uses: a data set shown through a
// table view with line numbers, an optional footer ("合计" and sums of chosen
// amount columns in "#,###.00"), Enter moving to the next cell, ellipsis
// buttons and pick lists in chosen columns, and a read-only switch.
#include "numeric_edit.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTableView>
#include <QWidget>
#include <functional>

class DataSet;
class DataSetModel;
class FooterBar;

class GridView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    // Writes an open cell editor's text into the model and closes it.
    void commitEditor();
signals:
    // Enter on the last cell of the last row.
    void endReached();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

class DBGrid : public QWidget {
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);

    void setDataSet(DataSet *ds);
    DataSet *dataSet() const { return ds_; }
    DataSetModel *model() const { return model_; }
    GridView *view() const { return view_; }

    void setReadOnly(bool on);
    bool isReadOnly() const { return readOnly_; }
    void setFooterVisible(bool on);
    // Fields whose column sums show in the footer.
    void setSumFields(const QStringList &fields);
    QString footerText(const QString &field) const; // "合计" for the first column
    // What the first footer cell says ("合计" unless a window words it otherwise).
    void setFooterCaption(const QString &text) { footerCaption_ = text; }
    const QString &footerCaption() const { return footerCaption_; }
    void setEllipsis(const QString &field);
    // An ellipsis cell whose text is not typed: only its button changes it.
    void setEllipsisOnly(const QString &field);
    // listOnly: the cell takes one of the items and nothing typed.
    void setPickList(const QString &field, const QStringList &items, bool listOnly = false);
    QStringList pickList(const QString &field) const { return pickLists_.value(field.toLower()); }
    bool hasEllipsis(const QString &field) const { return ellipsis_.contains(field.toLower()); }

    // Number cells take a numeric editor: amounts with two decimals, whole
    // numbers for integer fields; a field may get its own format.
    void setNumberFormat(const QString &field, const NumberFormat &format) { formats_.insert(field.toLower(), format); }
    NumberFormat numberFormat(int fieldIndex) const;
    // A cell this answers true for takes no editor (an IMEI line's quantity).
    std::function<bool(int row, const QString &field)> cellReadOnly;
    // The widest text a text field takes (its column's width in the schema).
    int textWidth(int fieldIndex) const;
    // A narrower limit than the column's (a password of at most 8 characters).
    void setTextWidth(const QString &field, int width) { widths_.insert(field.toLower(), width); }

    // Cells of the field whose value the hint finds wrong are tinted with the
    // reason as their tooltip (DataSetModel::setFieldHint); kept across data sets.
    void setFieldHint(const QString &field, std::function<QString(const QVariant &)> hint);

    // Several whole rows chosen at once (a picker handing back many; Ctrl and
    // Shift extend). selectedRows() is ascending; the current row when none is.
    void setMultiSelect(bool on);
    QList<int> selectedRows() const;
    // Lists that are only read select whole rows.
    void setRowSelect(bool on);

    // Widths the windows give are for the original's smaller font: scaled to
    // the font in use. A column never gets narrower than what it always holds
    // (a date with its time, a 15-digit IMEI, a bill number) needs.
    void setColumnWidth(int column, int width);
    int scaledWidth(int width) const;
    int requiredWidth(int column) const;
    // Where the footer last drew the first visible column's left edge, in the
    // grid's coordinates, and where that column starts now (-1 before any).
    int footerPaintedLeft() const;
    int firstColumnLeft() const;

    // Puts the cursor on a field of the current row and focuses the grid.
    void focusField(const QString &field);
    QString currentField() const;
    void refreshFooter();

signals:
    void ellipsisClicked(const QString &field);
    void cellDoubleClicked(const QString &field);
    // Leaving a row wrote it and the database refused (the server's text).
    void postRefused(const QString &serverText);
    // Writing an edited cell failed (a lookup the change set off, ...): the text to tell.
    void editFailed(const QString &text);

private:
    void syncFromDataSet();
    void fitColumns();
    DataSet *ds_ = nullptr;
    DataSetModel *model_ = nullptr;
    GridView *view_;
    FooterBar *footer_;
    bool readOnly_ = false;
    QStringList sums_;
    QHash<QString, QStringList> pickLists_;
    QSet<QString> listOnly_;
    QStringList ellipsis_;
    QSet<QString> ellipsisOnly_;
    QHash<QString, NumberFormat> formats_;
    QHash<QString, int> widths_;
    QHash<QString, std::function<QString(const QVariant &)>> hints_;
    QString footerCaption_ = QStringLiteral("合计");
    bool fitting_ = false;
    friend class FooterBar;
    friend class GridDelegate;
};
