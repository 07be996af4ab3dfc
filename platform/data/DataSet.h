#pragma once

// The dataset interface that the grid model and the report read: a result of rows and named fields
// with a current row. The SQLite query component implements it; tests may give their own.

#include "platform/sysutils/DateUtils.h"

#include <QObject>
#include <QString>

class TField {
public:
    virtual ~TField() = default;

    virtual QString FieldName() const = 0;
    // The current row's value as text, trailing blanks removed; NULL, blanks only and no current row give "".
    virtual QString AsString() const = 0;
    // The value as a TDateTime; NULL, empty text and no current row give 0. A value that is no valid date raises.
    virtual TDateTime AsDateTime() const = 0;
    // The text a grid or a report shows: dates in the short date format, amounts with two decimals,
    // NULL as "". Raises where the value cannot be read.
    virtual QString DisplayText() const = 0;
    virtual bool IsNull() const = 0;
};

class TDataSet : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool Active() const = 0;
    virtual void SetActive(bool active) = 0;

    virtual int RecordCount() const = 0;
    virtual int FieldCount() const = 0;
    virtual TField* Fields(int index) const = 0;

    // The field of that column, or nullptr.
    TField* FindField(const QString& name) const;
    // The field of that column; raises EDatabaseError "<name>: Field '<column>' not found".
    TField* FieldByName(const QString& name) const;

    virtual void First() = 0;
    virtual void Next() = 0;
    // True when the dataset stands after its last row (or is empty).
    virtual bool Eof() const = 0;
    // The current row, counted from 1; 0 when there is none.
    virtual int RecNo() const = 0;
    virtual void SetRecNo(int row) = 0;

    // The display text of a field (by index) in a row (from 1), for the grid. This default moves to the row
    // with signals blocked and moves back; implementations read the row directly.
    virtual QString DisplayTextAt(int row, int fieldIndex) const;

signals:
    // Emitted after the dataset has opened or closed.
    void activeChanged(bool active);
    // Emitted after the current row has moved; `row` is the new RecNo.
    void currentRowChanged(int row);
};
