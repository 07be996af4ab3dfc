#pragma once

// The query component: an SQL statement run over the connection that its DatabaseName names.
// An open query holds its whole result, read-only, in a compact buffer; it keeps no lock on the file.

#include "platform/data/DataSet.h"
#include "platform/data/ResultBuffer.h"
#include "platform/data/SqliteHandle.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class TAdsConnection;
class TAdsQuery;

// What the declared type of a column makes of its values: DATE is a date, DATETIME and TIMESTAMP a date
// and time, MONEY and CURRENCY an amount; anything else is shown as stored.
enum class TFieldKind { Plain, Date, DateTime, Money };

TFieldKind FieldKindOfDeclaredType(const QString& declaredType);

class TAdsField : public TField {
public:
    TAdsField(const TAdsQuery& query, int index, QString name, QString declaredType);

    QString FieldName() const override { return name_; }
    QString AsString() const override;
    TDateTime AsDateTime() const override;
    // Dates in the short date format (DATETIME and TIMESTAMP add the time as format "c" does), amounts
    // with two decimals, blank dates and amounts as "", other values as AsString.
    QString DisplayText() const override;
    bool IsNull() const override;

    int Index() const { return index_; }
    // The column's declared type as the table gives it; empty for an expression.
    QString DeclaredType() const { return declaredType_; }
    TFieldKind Kind() const { return kind_; }

    // The display text in a given row (from 0) without moving the current row.
    QString DisplayTextAt(qsizetype row) const;

private:
    Cell currentCell() const;

    const TAdsQuery& query_;
    int index_;
    QString name_;
    QString declaredType_;
    TFieldKind kind_;
};

class TAdsQuery : public TDataSet {
    Q_OBJECT
    Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE SetDatabaseName)
    Q_PROPERTY(QString SQL READ SQL WRITE SetSQL)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(bool RequestLive READ RequestLive WRITE SetRequestLive)

public:
    // `owner` is the QObject parent; the component name is the objectName.
    explicit TAdsQuery(QObject* owner = nullptr);
    ~TAdsQuery() override;

    // The objectName of a TAdsConnection among the query's siblings (children of the same owner).
    QString DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const QString& name) { databaseName_ = name; }

    // The statement text, kept exactly as given. Setting it closes the query.
    QString SQL() const { return sql_; }
    void SetSQL(const QString& text);

    // Results are always read-only; asking for a live result is refused.
    bool RequestLive() const { return false; }
    void SetRequestLive(bool live);

    bool Active() const override { return rows_ != nullptr; }
    // True runs the statement (connecting first when needed) and opens on the first row; does nothing when open.
    // A failure raises EADSDatabaseError "<name>: <message>" and leaves the query closed.
    // False closes the result; does nothing when closed.
    void SetActive(bool active) override;
    void Open() { SetActive(true); }
    void Close() noexcept;

    // Prepares the statement and runs it once over the bound connection, connecting first when needed.
    // One statement, atomic: a failure changes nothing.
    void ExecSQL();
    // The rows that the last ExecSQL changed.
    int RowsAffected() const { return rowsAffected_; }

    int RecordCount() const override;
    int FieldCount() const override { return static_cast<int>(fields_.size()); }
    TField* Fields(int index) const override;

    void First() override;
    void Next() override;
    bool Eof() const override { return !Active() || eof_; }
    int RecNo() const override { return static_cast<int>(current_ + 1); }
    void SetRecNo(int row) override;
    QString DisplayTextAt(int row, int fieldIndex) const override;

    // The connection that DatabaseName names; raises EADSDatabaseError when there is none.
    TAdsConnection* Connection() const;

    // The current row (from 0), or -1 when there is none.
    qsizetype CurrentRow() const { return current_; }
    Cell CellAt(qsizetype row, int column) const { return rows_->At(row, column); }

private:
    [[noreturn]] void fail(const QString& message) const;
    [[noreturn]] void failStatement(TAdsConnection* connection) const;
    void requireActive() const;
    SqliteStatement prepare(TAdsConnection* connection) const;
    void open();
    void setCurrent(qsizetype row);

    QString databaseName_;
    QString sql_;
    std::unique_ptr<ResultBuffer> rows_;
    std::vector<std::unique_ptr<TAdsField>> fields_;
    qsizetype current_ = -1;
    bool eof_ = true;
    QPointer<TAdsConnection> connection_;
    int rowsAffected_ = 0;
};
