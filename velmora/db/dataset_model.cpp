/*
 * Adapts a DataSet to a Qt table model without holding any row data: columns_ maps each model
 * column to an index in ds_->fields(), and every role reads through valueAt() or displayText() for
 * that index. The column map is rebuilt from the visible fields, in order_ when one is set,
 * whenever the data set signals dataReset. Its row signals become row insert, remove and change
 * notifications. Edits go back through setValueAt(), and a DbError it throws is kept in lastError_
 * for the grid to show.
 */
#include "dataset_model.h"

#include "dataset.h"

DataSetModel::DataSetModel(DataSet *ds, QObject *parent) : QAbstractTableModel(parent), ds_(ds)
{
    // open(), cancelUpdates() and the end of applyUpdates() emit dataReset, so a full rebuild also
    // picks up fields that changed when the data set was reopened.
    connect(ds_, &DataSet::dataReset, this, &DataSetModel::rebuild);
    connect(ds_, &DataSet::rowChanged, this, [this](int row) {
        // A row outside the current count is ignored rather than turned into invalid indexes.
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(ds_, &DataSet::rowInserted, this, [this](int row) {
        // Nothing goes between begin and end because the model keeps no rows; the count views see
        // afterwards comes from ds_->recordCount().
        beginInsertRows({}, row, row);
        endInsertRows();
    });
    connect(ds_, &DataSet::rowRemoved, this, [this](int row) {
        beginRemoveRows({}, row, row);
        endRemoveRows();
    });
    // Builds the columns at once, for a data set that was opened before the model existed.
    rebuild();
}

void DataSetModel::rebuild()
{
    // A reset brackets the change because any column may now stand for a different field.
    beginResetModel();
    columns_.clear();
    const auto &fields = ds_->fields();
    // Without an order the fields keep data set order; with one, names are looked up
    // case-insensitively and unknown or hidden names are dropped, e.g. order {"b","x","a"} with no
    // x gives two columns, b then a.
    if (order_.isEmpty()) {
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].visible)
                columns_ << i;
    } else {
        for (const QString &name : order_) {
            const int i = ds_->fieldIndex(name);
            if (i >= 0 && fields[i].visible)
                columns_ << i;
        }
    }
    endResetModel();
}

void DataSetModel::setColumnOrder(const QStringList &fields)
{
    order_ = fields;
    rebuild();
}

void DataSetModel::setEditable(bool on)
{
    editable_ = on;
    // Flags depend on editable_, so every cell is announced as changed; an empty model announces
    // nothing.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void DataSetModel::setFieldHint(const QString &field, FieldHint hint)
{
    // The key is lower-cased to match the lookup in data(); a second hint for the same field
    // replaces the first.
    hints_.insert(field.toLower(), std::move(hint));
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// Returns -1 for a column outside the map, which data(), headerData() and flags() treat as an
// empty cell.
int DataSetModel::fieldOfColumn(int column) const { return column >= 0 && column < columns_.size() ? columns_[column] : -1; }

// A hidden or absent field gives -1, since fieldIndex's -1 or its hidden index is not in columns_.
int DataSetModel::columnOfField(const QString &name) const { return int(columns_.indexOf(ds_->fieldIndex(name))); }

int DataSetModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ds_->recordCount(); }

int DataSetModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    const int f = fieldOfColumn(index.column());
    if (f < 0)
        return {};
    // A Bool field is a check box only when setBoolsAsChecks is on; its display text is then empty
    // so only the box shows.
    const bool check = checks_ && ds_->fields()[f].kind == ColumnKind::Bool;
    switch (role) {
    case Qt::DisplayRole:
        return check ? QVariant() : QVariant(ds_->displayText(index.row(), f));
    case Qt::CheckStateRole:
        if (!check)
            return {};
        return ds_->valueAt(index.row(), f).toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::EditRole: {
        const QVariant v = ds_->valueAt(index.row(), f);
        // An amount is handed to the editor as text with two decimals; every other kind goes out
        // as stored.
        return ds_->fields()[f].kind == ColumnKind::Money && v.isValid() ? QVariant(v.value<Money>().toString(2)) : v;
    }
    case Qt::TextAlignmentRole:
        switch (ds_->fields()[f].kind) {
        case ColumnKind::Money:
        case ColumnKind::Int:
        case ColumnKind::Real:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    case Qt::ToolTipRole:
    case HintRole:
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        // The hint runs on the cell's value for each of these roles; an empty hint leaves the cell
        // unmarked, and colours come from hintStyle or stay unset when there is none.
        if (hints_.isEmpty())
            return {};
        const auto it = hints_.constFind(ds_->fields()[f].name.toLower());
        if (it == hints_.constEnd())
            return {};
        const QString hint = (*it)(ds_->valueAt(index.row(), f));
        if (hint.isEmpty())
            return {};
        if (role == Qt::ToolTipRole || role == HintRole)
            return hint;
        return hintStyle ? hintStyle(role) : QVariant();
    }
    default:
        return {};
    }
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // A check-box toggle arrives as a CheckStateRole number and is stored as true only for
    // Qt::Checked.
    const bool check = role == Qt::CheckStateRole && (flags(index) & Qt::ItemIsUserCheckable);
    // Any other role, or a cell whose flags forbid the change, is refused before the data set is
    // touched.
    if (!check && (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)))
        return false;
    // An AbortError from a hook refuses without replacing lastError_; only a DbError records a
    // message.
    try {
        ds_->setValueAt(index.row(), fieldOfColumn(index.column()),
                        check ? QVariant(value.toInt() == Qt::Checked) : value);
        lastError_.clear();
        return true;
    } catch (const DbError &e) {
        lastError_ = e.message();
        return false;
    } catch (const AbortError &) {
        return false;
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Row headers count from one.
    if (o == Qt::Vertical)
        return section + 1;
    const int f = fieldOfColumn(section);
    return f < 0 ? QVariant() : QVariant(ds_->fields()[f].label());
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const int f = fieldOfColumn(index.column());
    // A calculated field made writable stands for an ID shown by name (its
    // editor is the ellipsis button that picks the ID).
    if (f >= 0 && editable_ && !ds_->readOnly() && !ds_->fields()[f].readOnly) {
        // A check-box column gets ItemIsUserCheckable instead of ItemIsEditable, so the view
        // toggles it rather than opening an editor.
        if (checks_ && ds_->fields()[f].kind == ColumnKind::Bool)
            fl |= Qt::ItemIsUserCheckable;
        else
            fl |= Qt::ItemIsEditable;
    }
    return fl;
}
