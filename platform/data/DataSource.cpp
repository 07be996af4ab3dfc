/*
 * Presents a dataset as a table, translating between its rows, counted from 1, and the model's,
 * counted from 0. Opening and closing reach views as full resets. Row moves pass in both
 * directions: a view's choice comes in through setCurrentRow, the dataset's own moves go out as
 * currentRowChanged. Sizes and texts are asked from the dataset at each call, so no copy here can
 * go stale.
 */
#include "platform/data/DataSource.h"

#include <exception>

TDataSetModel::TDataSetModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void TDataSetModel::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == dataSet_)
        return;
    // Without this the previous dataset would go on resetting the model and reporting its row
    // moves after the switch.
    disconnect(activeConnection_);
    disconnect(rowConnection_);
    disconnect(destroyedConnection_);
    beginResetModel();
    dataSet_ = dataSet;
    if (dataSet) {
        activeConnection_ = connect(dataSet, &TDataSet::activeChanged, this, &TDataSetModel::reset);
        rowConnection_ = connect(
            dataSet, &TDataSet::currentRowChanged, this, [this](int recNo) { emit currentRowChanged(recNo - 1); });
        // When `destroyed` comes the dataset's own parts are gone and the guard is already empty: forget it.
        destroyedConnection_ = connect(dataSet, &QObject::destroyed, this, [this] {
            beginResetModel();
            dataSet_ = nullptr;
            endResetModel();
        });
    }
    endResetModel();
}

void TDataSetModel::reset()
{
    beginResetModel();
    endResetModel();
}

int TDataSetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !dataSet_ || !dataSet_->Active())
        return 0;
    return dataSet_->RecordCount();
}

int TDataSetModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !dataSet_ || !dataSet_->Active())
        return 0;
    return dataSet_->FieldCount();
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    try {
        return dataSet_->DisplayTextAt(index.row() + 1, index.column());
    } catch (const std::exception&) {
        return QString();
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return dataSet_->Fields(section)->FieldName();
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void TDataSetModel::setCurrentRow(int row)
{
    // The comparison with RecNo ends a loop: a dataset move makes the view select that row, which
    // calls back here with the row already current.
    if (row >= 0 && row < rowCount() && dataSet_->RecNo() != row + 1)
        dataSet_->SetRecNo(row + 1);
}

TDataSource::TDataSource(QObject* owner)
    : QObject(owner)
    , model_(new TDataSetModel(this))
{
}
