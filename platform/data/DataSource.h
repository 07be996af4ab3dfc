#pragma once

// The data source that joins a grid to a dataset, and the read-only item model the grid shows.

#include "platform/data/DataSet.h"

#include <QAbstractTableModel>
#include <QObject>
#include <QPointer>

// One column per field in field order, titled with the field's name; one row per record. Cells show the
// field's display text (empty where the value cannot be read). It resets when the dataset opens or closes.
class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSetModel(QObject* parent = nullptr);

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

public slots:
    // Makes model row `row` (from 0) the dataset's current row; rows out of range are ignored.
    // Connect the view's current-row change here.
    void setCurrentRow(int row);

signals:
    // The dataset's current row moved (from 0; -1 for none); a view follows it by selecting that row.
    void currentRowChanged(int row);

private:
    void reset();

    QPointer<TDataSet> dataSet_;
    QMetaObject::Connection activeConnection_;
    QMetaObject::Connection rowConnection_;
    QMetaObject::Connection destroyedConnection_;
};

// The data source component: names a dataset and gives its model to the grid bound to it.
class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* owner = nullptr);

    TDataSet* DataSet() const { return model_->DataSet(); }
    void SetDataSet(TDataSet* dataSet) { model_->SetDataSet(dataSet); }

    // The model that a view shows; owned by the data source.
    TDataSetModel* Model() const { return model_; }

private:
    TDataSetModel* model_;
};
