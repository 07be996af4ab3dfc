/*
 * Runs SQL text on a sibling connection and offers the result as a read-only, in-memory table with
 * a current row. Opening finds the connection by name, connects it, prepares the single statement,
 * copies its rows into a buffer and builds one field per column; later moves and reads work on
 * that buffer alone. Fields hold no values: they look up the query's current cell and convert it
 * on each call. The helpers at the top turn raw cells into text, dates and amounts, and failures
 * leave as EADSDatabaseError or EConvertError.
 */
#include "platform/data/AdsQuery.h"

#include "platform/core/Exceptions.h"
#include "platform/data/AdsConnection.h"

#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

#include <cmath>
#include <optional>

namespace {

// The system's decimal sign without digit grouping: 1234567.5 as an amount becomes 1234567.50, or
// 1234567,50 where the comma is the decimal sign.
QLocale numberLocale()
{
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// The cell's text bytes without trailing blanks.
QByteArrayView trimmedText(const Cell& cell)
{
    // Only blanks at the end go; leading blanks and other white space stay. The view points into
    // the cell's own bytes, so it must not outlive them.
    qsizetype size = cell.size;
    while (size > 0 && cell.data[size - 1] == ' ')
        --size;
    return QByteArrayView(cell.data, size);
}

// Windows-1252 from 0x80 to 0x9F; the five bytes that it leaves undefined stand for themselves, as Windows reads them.
constexpr char16_t kWindows1252High[32] = { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6,
    0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
    0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178 };

// Text is stored as UTF-8. Bytes that are no UTF-8 were written by a Windows program in its code page, so they
// are read as Windows-1252 rather than turned into replacement characters.
QString decodedText(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // One invalid sequence makes the whole text fall back, not just the bad bytes. Each byte then
    // gives exactly one character: 0x80 takes table entry 0, the euro sign U+20AC, while 0xE9 lies
    // outside the table and becomes U+00E9.
    text.resize(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text[i] = QChar(byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : char16_t(byte));
    }
    return text;
}

QString textOf(const Cell& cell)
{
    switch (cell.type) {
    case CellType::Null:
        return {};
    case CellType::Integer:
        return QString::number(cell.integer);
    case CellType::Float:
        // Fifteen significant digits hide binary rounding noise: 0.30000000000000004 shows as 0.3,
        // with the system's decimal sign.
        return numberLocale().toString(cell.real, 'g', 15);
    case CellType::Text:
    case CellType::Blob:
        return decodedText(trimmedText(cell));
    }
    return {};
}

// Text of nothing but blanks counts as blank, just like null; a number never does, not even 0.
bool isBlank(const Cell& cell)
{
    return cell.type == CellType::Null
        || ((cell.type == CellType::Text || cell.type == CellType::Blob) && trimmedText(cell).isEmpty());
}

bool readDigits(QByteArrayView text, qsizetype at, int count, int& value)
{
    // This bounds check lets parseIsoDateTime() ask for digits past the end of a short text and
    // simply get false.
    if (at + count > text.size())
        return false;
    value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// A TDateTime keeps the time of day as the size of its fraction, whatever the sign of the day. Six
// hours on day 2 give 2.25, and on day -2 they give -2.25, not -1.75.
TDateTime withTimeOfDay(QDate date, qint64 milliseconds)
{
    const double days = TDateTimeFromDate(date);
    const double fraction = static_cast<double>(milliseconds) / (24.0 * 60 * 60 * 1000);
    return days < 0 ? days - fraction : days + fraction;
}

// 'YYYY-MM-DD', optionally followed by ' HH:MM[:SS[.fff]]' (or 'T' for the blank); a real calendar date
// from the year 1 on.
std::optional<TDateTime> parseIsoDateTime(QByteArrayView text)
{
    int year = 0, month = 0, day = 0;
    // The order of the tests matters: the length is known to be at least 10 before the separators
    // at 4 and 7 are read.
    if (!readDigits(text, 0, 4, year) || text.size() < 10 || text[4] != '-' || !readDigits(text, 5, 2, month)
        || text[7] != '-' || !readDigits(text, 8, 2, day))
        return std::nullopt;
    const QDate date(year, month, day);
    if (year < 1 || !date.isValid())
        return std::nullopt;
    if (text.size() == 10)
        return TDateTimeFromDate(date);

    int hour = 0, minute = 0, second = 0, millisecond = 0;
    // The text has at least 11 characters here, so index 10 exists. The length test for 16 must
    // come before index 13 is read.
    if ((text[10] != ' ' && text[10] != 'T') || !readDigits(text, 11, 2, hour) || text.size() < 16 || text[13] != ':'
        || !readDigits(text, 14, 2, minute))
        return std::nullopt;
    qsizetype at = 16;
    if (at < text.size()) {
        if (text[at] != ':' || !readDigits(text, at + 1, 2, second))
            return std::nullopt;
        at += 3;
        if (at < text.size()) {
            if (text[at] != '.' || at + 1 == text.size())
                return std::nullopt;
            // Digits after the third add nothing, because scale has reached 0: ".5" gives 500 ms
            // and ".1234" gives 100 + 20 + 3 = 123 ms.
            int scale = 100;
            for (++at; at < text.size(); ++at) {
                if (text[at] < '0' || text[at] > '9')
                    return std::nullopt;
                millisecond += (text[at] - '0') * scale;
                scale /= 10;
            }
        }
    }
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // For 06:30:15.5 this is ((6 * 60 + 30) * 60 + 15) * 1000 + 500 = 23415500 ms.
    return withTimeOfDay(date, ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond);
}

[[noreturn]] void notValid(const Cell& cell, const QString& field, const char* what)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid %2 in field '%3'")
                            .arg(textOf(cell), QLatin1String(what), field)
                            .toStdString());
}

// Null and blank cells give 0 instead of an error, so a caller that must tell them from day 0 has
// to ask IsNull() or look at the text.
TDateTime dateOf(const Cell& cell, const QString& field)
{
    switch (cell.type) {
    case CellType::Null:
        return 0;
    case CellType::Integer:
    case CellType::Float: {
        // A number is taken as the day count itself.
        static const double first = TDateTimeFromDate(QDate(1, 1, 1));
        // The day after the last valid date, as an exclusive limit, so that times during
        // 9999-12-31 still pass.
        static const double last = TDateTimeFromDate(QDate(9999, 12, 31)) + 1;
        const double value = cell.type == CellType::Integer ? static_cast<double>(cell.integer) : cell.real;
        // Written as a negated range test so that a NaN, for which both comparisons are false, is
        // refused as well.
        if (!(value >= first && value < last))
            notValid(cell, field, "date");
        return value;
    }
    case CellType::Text:
    case CellType::Blob: {
        const QByteArrayView text = trimmedText(cell);
        if (text.isEmpty())
            return 0;
        if (const std::optional<TDateTime> value = parseIsoDateTime(text))
            return *value;
        notValid(cell, field, "date");
    }
    }
    return 0;
}

// Null and blank cells must be filtered out first, as displayTextOf() does; text that is no number
// raises EConvertError.
double amountOf(const Cell& cell, const QString& field)
{
    switch (cell.type) {
    case CellType::Integer:
        return static_cast<double>(cell.integer);
    case CellType::Float:
        return cell.real;
    default: {
        bool ok = false;
        // Stored amounts use a decimal point whatever the system's locale is; only the display
        // follows the locale.
        const double value = QLocale::c().toDouble(QString::fromUtf8(trimmedText(cell)).trimmed(), &ok);
        if (!ok)
            notValid(cell, field, "amount");
        return value;
    }
    }
}

// Turns a cell into the text for its column's kind. Plain columns accept whatever is stored, while
// date and money columns raise EConvertError for content that does not convert.
QString displayTextOf(const Cell& cell, TFieldKind kind, const QString& field)
{
    if (kind == TFieldKind::Plain)
        return textOf(cell);
    // Must come before the conversions: dateOf() gives 0 for a blank cell, which would show up as
    // a real date.
    if (isBlank(cell))
        return {};
    switch (kind) {
    case TFieldKind::Date:
        return DateToStr(dateOf(cell, field));
    case TFieldKind::DateTime:
        return DateTimeToStr(dateOf(cell, field));
    case TFieldKind::Money:
        return numberLocale().toString(amountOf(cell, field), 'f', 2);
    case TFieldKind::Plain:
        break;
    }
    return textOf(cell);
}

// What the engine's message leaves out: whose lock it met, which file, what stands in the way.
QString circumstancesOf(int extendedCode, const TAdsConnection& connection)
{
    const QString file = connection.DatabaseFile();
    // The low byte of an extended code is the primary code: SQLITE_BUSY_SNAPSHOT, 517, gives 517 &
    // 0xff = 5, which is SQLITE_BUSY.
    switch (extendedCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral(": another program holds a lock on '%1' (waited %2 ms)")
            .arg(file)
            .arg(connection.BusyTimeout());
    case SQLITE_READONLY:
        if (extendedCode == SQLITE_READONLY_DIRECTORY)
            return QStringLiteral(": this user may not create files in '%1', where a change keeps its journal")
                .arg(QFileInfo(file).path());
        // The other extended read-only codes have causes of their own, so the engine's message
        // stands without an addition.
        if (extendedCode != SQLITE_READONLY)
            return {};
        if (connection.ReadOnly())
            return QStringLiteral(": the connection to '%1' is read-only").arg(file);
        return QStringLiteral(": this user may not write '%1'").arg(file);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral(": the file '%1' is damaged").arg(file);
    default:
        return {};
    }
}

} // namespace

TFieldKind FieldKindOfDeclaredType(const QString& declaredType)
{
    // Size and case do not matter: "money(10,2)" is cut at the bracket and becomes MONEY. Types
    // not listed here, and an empty one, are Plain.
    const QString word = declaredType.section(QLatin1Char('('), 0, 0).trimmed().toUpper();
    if (word == QLatin1String("DATE"))
        return TFieldKind::Date;
    if (word == QLatin1String("DATETIME") || word == QLatin1String("TIMESTAMP"))
        return TFieldKind::DateTime;
    if (word == QLatin1String("MONEY") || word == QLatin1String("CURRENCY"))
        return TFieldKind::Money;
    return TFieldKind::Plain;
}

TAdsField::TAdsField(const TAdsQuery& query, int index, QString name, QString declaredType)
    : query_(query)
    , index_(index)
    , name_(std::move(name))
    , declaredType_(std::move(declaredType))
    , kind_(FieldKindOfDeclaredType(declaredType_))
{
}

Cell TAdsField::currentCell() const
{
    const qsizetype row = query_.CurrentRow();
    return row < 0 ? Cell {} : query_.CellAt(row, index_);
}

// Ignores the column's kind, so a date column returns its stored text and bad content raises no
// error; DisplayText() is the converting variant.
QString TAdsField::AsString() const
{
    return textOf(currentCell());
}

TDateTime TAdsField::AsDateTime() const
{
    return dateOf(currentCell(), name_);
}

QString TAdsField::DisplayText() const
{
    return displayTextOf(currentCell(), kind_, name_);
}

bool TAdsField::IsNull() const
{
    return currentCell().type == CellType::Null;
}

// Reads any row by its zero-based index without moving the query's current row.
QString TAdsField::DisplayTextAt(qsizetype row) const
{
    return displayTextOf(query_.CellAt(row, index_), kind_, name_);
}

TAdsQuery::TAdsQuery(QObject* owner)
    : TDataSet(owner)
{
}

TAdsQuery::~TAdsQuery()
{
    Close();
}

void TAdsQuery::SetSQL(const QString& text)
{
    // The buffered rows belong to the old text, so the result is closed even when the new text is
    // the same.
    Close();
    sql_ = text;
}

void TAdsQuery::SetRequestLive(bool live)
{
    if (live)
        fail(QStringLiteral("live results are not supported; the result is read-only"));
}

void TAdsQuery::fail(const QString& message) const
{
    throw EADSDatabaseError(QStringLiteral("%1: %2").arg(objectName(), message).toStdString());
}

void TAdsQuery::failStatement(TAdsConnection* connection) const
{
    sqlite3* db = connection->Handle();
    const int code = sqlite3_extended_errcode(db);
    // The message has to be read before the ROLLBACK, which replaces the error state of the
    // connection.
    QString message = QString::fromUtf8(sqlite3_errmsg(db)) + circumstancesOf(code, *connection);
    // An explicit transaction left open by a failed step would keep the lock; a failed statement changes nothing.
    if (!sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    fail(message);
}

void TAdsQuery::requireActive() const
{
    if (!Active())
        fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// Looks among the children of the query's own parent. An exact name wins wherever it stands;
// otherwise the first match that ignores case is taken. For "main" with the children "Main" and
// "main", the second is returned.
TAdsConnection* TAdsQuery::Connection() const
{
    if (databaseName_.isEmpty())
        fail(QStringLiteral("DatabaseName is not set"));
    TAdsConnection* match = nullptr;
    if (QObject* owner = parent()) {
        for (QObject* child : owner->children()) {
            auto* connection = qobject_cast<TAdsConnection*>(child);
            if (!connection)
                continue;
            if (connection->objectName() == databaseName_)
                return connection;
            if (!match && connection->objectName().compare(databaseName_, Qt::CaseInsensitive) == 0)
                match = connection;
        }
    }
    if (!match)
        fail(QStringLiteral("there is no connection named '%1' in the same owner").arg(databaseName_));
    return match;
}

SqliteStatement TAdsQuery::prepare(TAdsConnection* connection) const
{
    sqlite3* db = connection->Handle();
    const QByteArray text = sql_.toUtf8();
    // The tail pointers below point into text, which therefore has to live until the loop is done.
    const char* const end = text.constData() + text.size();
    const char* tail = nullptr;
    sqlite3_stmt* raw = nullptr;
    const int prepared = sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &raw, &tail);
    SqliteStatement statement(raw);
    if (prepared != SQLITE_OK)
        failStatement(connection);
    if (!statement)
        fail(QStringLiteral("the SQL text holds no statement"));

    // Anything but blanks, comments and semicolons after the statement is a second statement.
    while (tail && tail < end) {
        // SQLite reports success with a null statement for blanks and comments. "SELECT 1; --
        // note" passes, whereas "SELECT 1; SELECT 2" is refused, and so is a tail that does not
        // parse.
        sqlite3_stmt* nextRaw = nullptr;
        const char* nextTail = nullptr;
        const int next = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &nextRaw, &nextTail);
        const SqliteStatement nextStatement(nextRaw);
        if (next != SQLITE_OK || nextStatement)
            fail(QStringLiteral("the SQL text holds more than one statement"));
        // Without progress the loop would never end.
        if (nextTail == tail)
            break;
        tail = nextTail;
    }
    return statement;
}

// Activating an open query does nothing; to read the data again it has to be closed first.
void TAdsQuery::SetActive(bool active)
{
    if (active && !Active())
        open();
    else if (!active)
        Close();
}

// Collects rows and fields in locals and hands them to the members only when everything has
// succeeded. After an exception the query is still closed, though the connection stays connected.
void TAdsQuery::open()
{
    TAdsConnection* connection = Connection();
    connection->SetIsConnected(true);
    SqliteStatement statement = prepare(connection);

    const int columns = sqlite3_column_count(statement.get());
    if (columns == 0)
        fail(QStringLiteral("the statement returns no rows; run it with ExecSQL"));
    // A column count alone is not enough: INSERT ... RETURNING has columns but writes. The test
    // comes before the first step, so a refused statement has changed nothing.
    if (!sqlite3_stmt_readonly(statement.get()))
        fail(QStringLiteral("the statement changes data; run it with ExecSQL"));

    auto rows = std::make_unique<ResultBuffer>(columns);
    int stepped;
    // The whole result is copied to memory, so the statement can end with this method and browsing
    // needs no open cursor.
    while ((stepped = sqlite3_step(statement.get())) == SQLITE_ROW)
        rows->AppendRow(statement.get());
    if (stepped != SQLITE_DONE)
        failStatement(connection);

    std::vector<std::unique_ptr<TAdsField>> fields;
    fields.reserve(static_cast<std::size_t>(columns));
    for (int column = 0; column < columns; ++column) {
        // Null for a column that is an expression, such as count(*); the empty type then makes the
        // field Plain.
        const char* declared = sqlite3_column_decltype(statement.get(), column);
        fields.push_back(
            std::make_unique<TAdsField>(*this, column, QString::fromUtf8(sqlite3_column_name(statement.get(), column)),
                declared ? QString::fromUtf8(declared) : QString()));
    }

    rows_ = std::move(rows);
    fields_ = std::move(fields);
    connection_ = connection;
    connection->RegisterQuery(this);
    current_ = rows_->RowCount() > 0 ? 0 : -1;
    eof_ = current_ < 0;
    // The signals come last, so that slots already see the new rows, fields and position.
    emit activeChanged(true);
    emit currentRowChanged(RecNo());
}

void TAdsQuery::Close() noexcept
{
    // Makes repeated calls harmless and keeps activeChanged to one signal per closed result.
    if (!rows_)
        return;
    if (connection_)
        connection_->UnregisterQuery(this);
    connection_ = nullptr;
    // Destroys the field objects, so pointers obtained from Fields() must not be used after a
    // close.
    fields_.clear();
    rows_.reset();
    current_ = -1;
    eof_ = true;
    emit activeChanged(false);
}

void TAdsQuery::ExecSQL()
{
    TAdsConnection* connection = Connection();
    connection->SetIsConnected(true);
    SqliteStatement statement = prepare(connection);
    int stepped;
    // Rows are discarded, but stepping to the end is needed for the statement to complete. A
    // result already open in this query is left as it was.
    while ((stepped = sqlite3_step(statement.get())) == SQLITE_ROW) { }
    if (stepped != SQLITE_DONE)
        failStatement(connection);
    rowsAffected_ = sqlite3_changes(connection->Handle());
}

int TAdsQuery::RecordCount() const
{
    requireActive();
    return static_cast<int>(rows_->RowCount());
}

TField* TAdsQuery::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        fail(QStringLiteral("Field index %1 out of range").arg(index));
    return fields_[static_cast<std::size_t>(index)].get();
}

// Takes a zero-based row, or -1 for none. It clears the end mark even when the row stays the same,
// and signals only a real move.
void TAdsQuery::setCurrent(qsizetype row)
{
    const bool moved = row != current_;
    current_ = row;
    eof_ = row < 0;
    if (moved)
        emit currentRowChanged(RecNo());
}

void TAdsQuery::First()
{
    requireActive();
    setCurrent(rows_->RowCount() > 0 ? 0 : -1);
}

void TAdsQuery::Next()
{
    requireActive();
    if (current_ + 1 < rows_->RowCount())
        setCurrent(current_ + 1);
    else
        eof_ = true;
}

void TAdsQuery::SetRecNo(int row)
{
    requireActive();
    if (row < 1 || row > rows_->RowCount())
        fail(QStringLiteral("Record number %1 out of range").arg(row));
    // Record numbers start at 1, buffer rows at 0.
    setCurrent(row - 1);
}

QString TAdsQuery::DisplayTextAt(int row, int fieldIndex) const
{
    requireActive();
    if (row < 1 || row > rows_->RowCount())
        fail(QStringLiteral("Record number %1 out of range").arg(row));
    return static_cast<const TAdsField*>(Fields(fieldIndex))->DisplayTextAt(row - 1);
}
