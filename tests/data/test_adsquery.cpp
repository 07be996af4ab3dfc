/*
 * Drives TAdsConnection and TAdsQuery against SQLite files in temporary folders and compares the
 * outcome with exact messages and with rows read straight through SQLite. Most tests build a
 * folder with a small table T, bind a query to a connection through Components, then open or run
 * the query. The practice-list, deposit and lock tests instead have a separate tool write their
 * data and reach it by drive paths through WINEPREFIX, so the tool must run before they connect.
 * Folder names come from one shared counter, which keeps the tests' files apart. A slot ending in
 * _data supplies the rows for the slot it is named after.
 */
#include "DataFixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <future>
#include <thread>

namespace {

// The CRLF breaks and the table-qualified quoted column go to the query as they stand. The text
// names no collation, yet practiceListStatement expects an order that ignores case.
const QString kListStatement = QStringLiteral("Select *\r\nFrom MWDBLIST\r\nOrder By MWDBLIST.\"Dataset Name\"\r\n");
// The cut-off is compared as text, which follows the calendar only for dates stored as yyyy-mm-dd:
// '1980-12-31' is selected, '1981-01-01' is not. A NULL date is left out, since a comparison with
// NULL is never true.
const QString kScanStatement
    = QStringLiteral("Select\r\n \"Deposit Date\",\r\n \"Entry Number\",\r\n \"Date Created\",\r\n"
                     " \"Chart Number\",\r\n \"Insurance Code\",\r\n \"Payor Name\",\r\n"
                     " \"Payment Amount\"\r\nFrom MWDEP\r\nWhere\r\n"
                     "\"Deposit Date\" < '1981-01-01'\r\n");
// Has the same condition as the scan, so it changes the rows that the scan lists. The tests rely
// on this when they compare RowsAffected with the size of irregularEntries.
const QString kUpdateStatement = QStringLiteral(
    "Update MWDEP\r\nSet \"Deposit Date\" = \"Date Created\"\r\nWhere\r\n \"Deposit Date\" < '1981-01-01'\r\n");
const QString kEmptyPathMessage = QStringLiteral("Must specify connection string before getting a server connection.");

// Whole days counted from 1899-12-30, which is 0.0; 1900-01-01 gives 2.0 and earlier dates are
// negative. Callers add the time of day as a fraction.
double days(int year, int month, int day)
{
    return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(year, month, day)));
}

// What the scan's condition means, stated apart from SQL: text dates that sort before the cut-off.
bool beforeCutOff(const QString& storedText, bool isNull)
{
    // NULL is passed apart because readTable turns it into the text "<NULL>". An empty text does
    // count as early, since "" sorts before every other text here and in SQL.
    return !isNull && storedText < QStringLiteral("1981-01-01");
}

} // namespace

// Qt Test runs every slot on one instance, so the temporary directory lasts for the whole run and
// is removed with the object.
class TestAdsQuery : public QObject {
    Q_OBJECT
    QTemporaryDir temp_;
    // Only grows, so a path is never handed out twice: f1, f2 and so on.
    int folders_ = 0;

    // Gives a path without creating the folder; makeDataFolder, mkpath or the sample-data tool
    // does that.
    QString newFolder() { return temp_.filePath(QStringLiteral("f%1").arg(++folders_)); }
    // A data folder whose table T has one text column v and one row holding `value`.
    QString oneRowFolder(const QString& value = QStringLiteral("a"))
    {
        // `value` is placed between the SQL quotes as it stands, so it must hold no single quote
        // itself.
        return makeDataFolder(
            newFolder(), QStringLiteral("CREATE TABLE T (v TEXT); INSERT INTO T VALUES ('%1')").arg(value));
    }

    // Runs the sample-data tool into a new folder and points WINEPREFIX at the prefix it prints.
    QString writeSampleData()
    {
        // Returns a null string when the tool does not start, runs over 60 seconds, crashes or
        // exits with a code other than 0. WINEPREFIX is then left as it was, so callers check the
        // result before they connect.
        const QString dir = newFolder();
        QProcess tool;
        tool.start(QStringLiteral(CORVANE_SAMPLE_DATA_TOOL), { dir });
        if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            return {};
        // The trim removes the line break after the printed path, which would otherwise become
        // part of the folder name.
        const QString prefix = QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
        // This changes the environment of the whole process and is not undone. Each test that
        // connects through a drive path therefore calls writeSampleData first and works on fresh
        // data.
        qputenv("WINEPREFIX", QFile::encodeName(prefix));
        return prefix;
    }

    static QString tutorFile(const QString& prefix)
    {
        // The case must match the names on disk, because readTable opens the file directly. The
        // connections under test are given other spellings, such as TUTOR or medidata.
        return prefix + QStringLiteral("/drive_c/MediData/Tutor/tables.sqlite");
    }

    // Entry numbers of the deposits that the scan must select, read from the file directly.
    static QSet<QString> irregularEntries(const QString& file)
    {
        // A set drops duplicates, so comparing its size with a row count also relies on entry
        // numbers being unique.
        QSet<QString> entries;
        // The condition is applied in C++ and not in this SELECT, so the expected rows do not come
        // from the SQL being tested. The third column is "1" or "0" and tells a real NULL from any
        // stored text.
        const RawTable table = readTable(
            file, QStringLiteral("SELECT \"Entry Number\", \"Deposit Date\", \"Deposit Date\" IS NULL FROM MWDEP"));
        for (const QStringList& row : table.rows) {
            if (beforeCutOff(row[1], row[2] == QLatin1String("1")))
                entries << row[0];
        }
        return entries;
    }

private slots:
    // When initTestCase fails, Qt Test skips the other tests, so none of them runs without a
    // usable directory.
    void initTestCase() { QVERIFY(temp_.isValid()); }

    void connectErrors_data()
    {
        // `setup` is empty for no folder, "folder" for an empty one and "text" for one whose
        // tables.sqlite is plain text. A %1 in `path` or `message` stands for that row's folder.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");

        QTest::newRow("empty path") << ""
                                    << "" << kEmptyPathMessage;
        QTest::newRow("missing folder") << "folder"
                                        << "%1/nowhere"
                                        << "Cannot connect to '%1/nowhere': there is no folder 'nowhere' in '%1'";
        // The message quotes the path as given, with its backslash, but names the folder without
        // it.
        QTest::newRow("folder without tables.sqlite")
            << "folder"
            << "%1\\"
            << "Cannot connect to '%1\\': the folder '%1' holds no tables.sqlite";
        QTest::newRow("file that is not a database")
            << "text"
            << "%1"
            << "Cannot connect to '%1': cannot read '%1/tables.sqlite' (file is not a database)";
        // No Practice.ADD exists on disk, so this message shows that the ending is judged before
        // the path is looked up.
        QTest::newRow("data dictionary") << "folder"
                                         << "%1/Practice.ADD"
                                         << "Cannot connect to '%1/Practice.ADD': data dictionaries (.ADD) are not "
                                            "supported; give the data folder";
    }
    void connectErrors()
    {
        QFETCH(QString, setup);
        QFETCH(QString, path);
        QFETCH(QString, message);
        const QString folder = newFolder();
        if (!setup.isEmpty())
            QVERIFY(QDir().mkpath(folder));
        if (setup == QLatin1String("text")) {
            // The file is local to this block, so it is written out and closed before the
            // connection tries to read it.
            QFile file(folder + QStringLiteral("/tables.sqlite"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The two lines take 47 bytes, so 40 copies make 1880, well past the 100-byte header
            // that SQLite expects at the start of a database.
            file.write(QByteArray("Dataset Name,Data Path\nTutor,C:\\MediData\\Tutor\n").repeated(40));
        }
        // QString::arg warns when the text has no marker, so the empty path is left alone. One arg
        // call fills every %1 in the message.
        if (path.contains(QLatin1String("%1"))) {
            path = path.arg(folder);
            message = message.arg(folder);
        }
        Components form(path);
        TAdsQuery* query = form.query(QStringLiteral("MWDBLIST"), kListStatement);

        // The expected text is the same for both ways in: a failed connect gets no query name in
        // front, unlike the statement errors in openFailures.
        QCOMPARE(raisedMessage([&] { form.connection->SetIsConnected(true); }), message);
        QVERIFY(!form.connection->IsConnected());
        // The open of a query connects and fails alike, and stays closed.
        QCOMPARE(raisedMessage([&] { query->SetActive(true); }), message);
        QVERIFY(!query->Active());
        QVERIFY(!form.connection->IsConnected());
    }

    void connectPathIsRefusedWhileConnected()
    {
        const QString folder = oneRowFolder();
        Components form(folder);
        form.connection->SetIsConnected(true);
        // The refusal must leave both the old path and the open connection as they were.
        QCOMPARE(raisedMessage([&] { form.connection->SetConnectPath(QStringLiteral("c:\\medidata")); }),
            QStringLiteral("The TAdsConnection.ConnectPath may not be changed when IsConnected is TRUE"));
        QCOMPARE(form.connection->ConnectPath(), folder);
        QVERIFY(form.connection->IsConnected());

        // Once disconnected, the path can be set and reads back just as given. Even an empty one
        // is accepted here and is refused only by a connect.
        form.connection->SetIsConnected(false);
        form.connection->SetConnectPath(QStringLiteral("c:\\medidata"));
        QCOMPARE(form.connection->ConnectPath(), QStringLiteral("c:\\medidata"));
        form.connection->SetConnectPath(QString());
        QCOMPARE(form.connection->ConnectPath(), QString());
    }

    void disconnectClosesBoundQueries()
    {
        const QString folder = oneRowFolder();
        Components form(folder);
        // This connection has the same name and folder as the first but another owner, so its
        // query shows that a disconnect reaches only the queries bound to that one connection.
        Components other(folder);
        TAdsQuery* first = form.query(QStringLiteral("first"), QStringLiteral("Select * From T"));
        TAdsQuery* second = form.query(QStringLiteral("second"), QStringLiteral("Select v From T"));
        TAdsQuery* unbound = other.query(QStringLiteral("unbound"), QStringLiteral("Select * From T"));
        // Nothing has connected yet; opening the query does so by itself.
        first->SetActive(true);
        second->SetActive(true);
        unbound->SetActive(true);
        // Attached after the open, so that it counts only the signal of the close.
        QSignalSpy firstClosed(first, &TDataSet::activeChanged);

        form.connection->SetIsConnected(false);
        QVERIFY(!first->Active());
        QVERIFY(!second->Active());
        QVERIFY(unbound->Active());
        QVERIFY(!form.connection->IsConnected());
        QCOMPARE(firstClosed.count(), 1);

        // A second disconnect has nothing left to close, so the count must stay at 1.
        form.connection->SetIsConnected(false);
        QCOMPARE(firstClosed.count(), 1);
        form.connection->SetConnectPath(QString());
        QCOMPARE(form.connection->ConnectPath(), QString());
    }

    void destroyingClosesAndDisconnects()
    {
        const QString folder = oneRowFolder();
        Components form(folder);
        // A QPointer turns null when its object is destroyed. That lets the test tell a query that
        // was closed from one that was deleted along with its connection.
        QPointer<TAdsQuery> first = form.query(QStringLiteral("first"), QStringLiteral("Select * From T"));
        QPointer<TAdsQuery> second = form.query(QStringLiteral("second"), QStringLiteral("Select * From T"));
        first->SetActive(true);
        second->SetActive(true);

        delete second.data(); // leaves the connection's list; disconnecting later must not touch it
        QVERIFY(form.connection->IsConnected());
        QSignalSpy closed(first.data(), &TDataSet::activeChanged);
        // Deleting a child takes it out of its owner's list, so `form` does not delete it again.
        // From here on form.connection dangles and must not be used.
        delete form.connection;
        QVERIFY(first);
        QVERIFY(!first->Active());
        QCOMPARE(closed.count(), 1);
    }

    void bindsByComponentName()
    {
        const QString a = oneRowFolder(QStringLiteral("A"));
        const QString b = oneRowFolder(QStringLiteral("B"));
        Components form(a, QStringLiteral("DataPath"));
        // Created after DataPath on purpose: a search that ignored case and took the first match
        // would read "A". Expecting "B" proves that an exact name wins over creation order.
        auto* exact = new TAdsConnection(&form.owner);
        exact->setObjectName(QStringLiteral("datapath"));
        exact->SetConnectPath(b);

        TAdsQuery* query = form.query(QStringLiteral("qryDep"), QStringLiteral("Select v From T"));
        query->SetDatabaseName(QStringLiteral("datapath"));
        query->SetActive(true);
        QCOMPARE(query->FieldByName(QStringLiteral("v"))->AsString(), QStringLiteral("B"));
        query->SetActive(false);

        query->SetDatabaseName(QStringLiteral("DATAPATH")); // no exact match: the name's case does not matter
        query->SetActive(true);
        // Both names now match apart from case, and the connection created first, over folder A,
        // is the one expected.
        QCOMPARE(query->FieldByName(QStringLiteral("v"))->AsString(), QStringLiteral("A"));
        query->SetActive(false);

        // A connection of this name does exist, but under another owner, so the lookup has to stay
        // within the query's own owner.
        Components elsewhere(a, QStringLiteral("rootpath"));
        query->SetDatabaseName(QStringLiteral("rootpath"));
        QCOMPARE(raisedMessage([&] { query->SetActive(true); }),
            QStringLiteral("qryDep: there is no connection named 'rootpath' in the same owner"));
        query->SetDatabaseName(QString());
        QCOMPARE(raisedMessage([&] { query->SetActive(true); }), QStringLiteral("qryDep: DatabaseName is not set"));
        QVERIFY(!query->Active());
    }

    void openFailures_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");

        QTest::newRow("no such table") << "Select *\r\nFrom MWDEP\r\n"
                                       << "qryDep: no such table: MWDEP";
        // SQLite can be built to read an unknown double-quoted name as text. The condition would
        // then compare 'Deposit Date' with '1981-01-01', be false for each row, and give an empty
        // result where an error is wanted.
        QTest::newRow("a double-quoted name that is no column is no text")
            << "Select * From T Where \"Deposit Date\" < '1981-01-01'"
            << "qryDep: no such column: Deposit Date";
        QTest::newRow("syntax error") << "Selec * From T"
                                      << "qryDep: near \"Selec\": syntax error";
        // If the second statement ran, the table would be empty and the row check at the end of
        // openFailures would fail.
        QTest::newRow("two statements") << "Select * From T; Delete From T"
                                        << "qryDep: the SQL text holds more than one statement";
        // SQLite accepts blanks and comments without an error but yields no statement, so this
        // case needs a message of its own.
        QTest::newRow("no statement") << " \r\n-- nothing\r\n"
                                      << "qryDep: the SQL text holds no statement";
        QTest::newRow("an update is not run by an open")
            << "Update T Set v = 'changed'"
            << "qryDep: the statement returns no rows; run it with ExecSQL";
        // RETURNING gives an insert result columns, so having columns is not enough to tell a
        // statement that only reads.
        QTest::newRow("a change returning rows is not run by an open")
            << "Insert Into T (v) Values ('x') Returning v"
            << "qryDep: the statement changes data; run it with ExecSQL";
    }
    void openFailures()
    {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        const QString folder = oneRowFolder(QStringLiteral("kept"));
        const QString file = folder + QStringLiteral("/tables.sqlite");
        Components form(folder);
        TAdsQuery* query = form.query(QStringLiteral("qryDep"), sql);

        // Caught by hand and not through raisedMessage, because the class matters here: an
        // exception of another type escapes and fails the test.
        try {
            query->SetActive(true);
            QFAIL("the open did not fail");
        } catch (const EADSDatabaseError& error) {
            QCOMPARE(QString::fromStdString(error.Message()), message);
        }
        QVERIFY(!query->Active());
        // Only the statement failed; the connection that the open made stays up. The single row
        // "kept" then shows that nothing was written.
        QVERIFY(form.connection->IsConnected());
        QCOMPARE(readTable(file, QStringLiteral("SELECT v FROM T")).rows, QList<QStringList>({ { "kept" } }));
    }

    void fields_data()
    {
        QTest::addColumn<QString>("declaredType");
        QTest::addColumn<QString>("stored"); // an SQL literal
        QTest::addColumn<QString>("asString");
        QTest::addColumn<QVariant>("asDateTime"); // invalid: raises
        QTest::addColumn<QVariant>("displayText"); // invalid: raises
        QTest::addColumn<bool>("isNull");
        // Each row declares a column type, stores one SQL literal in it, and lists what the
        // field's readers should give for it.
        const auto row = [](const char* name, const char* type, const char* stored, const char* asString,
                             const QVariant& asDateTime, const QVariant& displayText, bool isNull = false) {
            QTest::newRow(name) << QString::fromUtf8(type) << QString::fromUtf8(stored) << QString::fromUtf8(asString)
                                << asDateTime << displayText << isNull;
        };
        // A default QVariant is invalid, and fields() takes that as "this call must raise". It
        // differs from 0.0, which is a real expected value.
        const QVariant raises;
        const double second = 1.0 / 86400;
        const auto text = [](const char* value) { return QVariant(QString::fromUtf8(value)); };

        row("date before the cut-off", "DATE", "'1980-12-31'", "1980-12-31", days(1980, 12, 31), text("12/31/1980"));
        // Day 0.0 is also what NULL and empty dates give, so only the text and IsNull tell them
        // apart.
        row("zero date", "DATE", "'1899-12-30'", "1899-12-30", 0.0, text("12/30/1899"));
        // Dates before 1899-12-30 come out negative; this one is -18201.
        row("date before the epoch counts back", "DATE", "'1850-03-01'", "1850-03-01", days(1850, 3, 1),
            text("3/1/1850"));
        row("the first valid day", "DATE", "'0001-01-01'", "0001-01-01", days(1, 1, 1), text("1/1/0001"));
        row("NULL date", "DATE", "NULL", "", 0.0, text(""), true);
        // An empty text reads as 0.0 and shows nothing, just like NULL, yet IsNull stays false.
        row("empty date text", "DATE", "''", "", 0.0, text(""));
        row("blank date text", "DATE", "'   '", "", 0.0, text(""));
        row("trailing blanks after a date", "DATE", "'2003-04-15  '", "2003-04-15", days(2003, 4, 15),
            text("4/15/2003"));
        // 86399 is the last second of the day, 23:59:59. The declared type DATE drops the time
        // from the display only; the value keeps it.
        row("a time in a DATE column is kept but not shown", "DATE", "'1980-12-31 23:59:59'", "1980-12-31 23:59:59",
            days(1980, 12, 31) + 86399 * second, text("12/31/1980"));
        // AsString still returns text that is no valid date; AsDateTime and DisplayText raise.
        row("year zero", "DATE", "'0000-00-00'", "0000-00-00", raises, raises);
        row("not a calendar day", "DATE", "'1980-02-30'", "1980-02-30", raises, raises);
        row("before the year 1", "DATE", "'-0001-05-05'", "-0001-05-05", raises, raises);
        row("not a date at all", "DATE", "'soon'", "soon", raises, raises);
        // Hour 24 is refused and not carried over to midnight of the next day.
        row("hour out of range", "DATETIME", "'1980-12-31 24:00:00'", "1980-12-31 24:00:00", raises, raises);
        // The time comes to 46800 + 300 + 9 = 47109 seconds, added as a fraction of a day.
        row("date and time", "DATETIME", "'1980-12-31 13:05:09'", "1980-12-31 13:05:09",
            days(1980, 12, 31) + (13 * 3600 + 5 * 60 + 9) * second, text("12/31/1980 1:05:09 PM"));
        row("timestamp at midnight shows the date alone", "TIMESTAMP", "'1981-01-01 00:00:00'", "1981-01-01 00:00:00",
            days(1981, 1, 1), text("1/1/1981"));
        row("T between date and time, no seconds", "DATETIME", "'2001-02-03T04:05'", "2001-02-03T04:05",
            days(2001, 2, 3) + (4 * 3600 + 5 * 60) * second, text("2/3/2001 4:05:00 AM"));
        // For an amount AsDateTime gives the number itself, here 125.5. The declared type MONEY
        // brings the two decimals to the display, while AsString keeps the stored form.
        row("amount with one decimal", "MONEY", "125.5", "125.5", 125.5, text("125.50"));
        row("whole amount", "MONEY", "80", "80", 80.0, text("80.00"));
        // Rounding happens in the display alone: -3.456 shows as -3.46, but both other readers
        // keep all three decimals.
        row("negative amount rounds to cents", "CURRENCY", "-3.456", "-3.456", -3.456, text("-3.46"));
        row("large amount has no thousands separator", "MONEY", "1234567.5", "1234567.5", 1234567.5,
            text("1234567.50"));
        row("NULL amount", "MONEY", "NULL", "", 0.0, text(""), true);
        row("amount that is no number", "MONEY", "'12.5x'", "12.5x", raises, raises);
        row("text with trailing blanks", "VARCHAR(40)", "'Aetna   '", "Aetna", raises, text("Aetna"));
        // The trailing blanks are trimmed first, so nothing is left and the value reads as 0.0
        // like an empty date. Other text that is no date raises.
        row("blanks only", "VARCHAR(40)", "'   '", "", 0.0, text(""));
        row("leading blanks are kept", "VARCHAR(40)", "'  Lead'", "  Lead", raises, text("  Lead"));
        row("non-ASCII text", "VARCHAR(40)", "'Müller, Jürgen 東京'", "Müller, Jürgen 東京", raises,
            text("Müller, Jürgen 東京"));
        // AsDateTime goes by the text and DisplayText by the declared type: the same '1980-12-31'
        // in a DATE column shows as 12/31/1980.
        row("an ISO date in a text column reads as a date, shows as stored", "VARCHAR(10)", "'1980-12-31'",
            "1980-12-31", days(1980, 12, 31), text("1980-12-31"));
        row("integer", "INTEGER", "42", "42", 42.0, text("42"));
    }
    void fields()
    {
        QFETCH(QString, declaredType);
        QFETCH(QString, stored);
        QFETCH(QString, asString);
        QFETCH(QVariant, asDateTime);
        QFETCH(QVariant, displayText);
        QFETCH(bool, isNull);
        // The two-argument form of arg fills both markers in one pass, so a % inside the stored
        // literal is not taken for a marker.
        const QString folder = makeDataFolder(newFolder(),
            QStringLiteral("CREATE TABLE T (\"Deposit Date\" %1); INSERT INTO T VALUES (%2)")
                .arg(declaredType, stored));
        Components form(folder);
        TAdsQuery* query = form.query(QStringLiteral("qryDep"), QStringLiteral("Select \"Deposit Date\" From T"));
        query->SetActive(true);
        TField* field = query->FieldByName(QStringLiteral("Deposit Date"));

        QCOMPARE(field->AsString(), asString);
        QCOMPARE(field->IsNull(), isNull);
        const QString notValid = QStringLiteral("is not a valid");
        if (asDateTime.isValid()) {
            // QCOMPARE allows doubles a tiny relative difference, about 0.00000003 of a day for
            // dates around 1980. That absorbs rounding in the fractions and is still far less than
            // a second.
            QCOMPARE(field->AsDateTime(), asDateTime.toDouble());
        } else {
            const QString message = raisedMessage([&] { field->AsDateTime(); });
            QVERIFY2(message.contains(QStringLiteral("'%1' %2 date in field 'Deposit Date'").arg(asString, notValid)),
                qPrintable(message));
            // raisedMessage catches by the base class and returns only the text, so the call is
            // repeated to check the exact class.
            QVERIFY_THROWS_EXCEPTION(EConvertError, field->AsDateTime());
        }
        if (displayText.isValid()) {
            QCOMPARE(field->DisplayText(), displayText.toString());
        } else {
            QVERIFY_THROWS_EXCEPTION(EConvertError, field->DisplayText());
        }
    }

    void emptyResultHasNoCurrentRow()
    {
        const QString folder = makeDataFolder(newFolder(), QStringLiteral("CREATE TABLE T (d DATE, m MONEY)"));
        Components form(folder);
        TAdsQuery* query = form.query(QStringLiteral("qryDep"), QStringLiteral("Select d, m From T"));
        query->SetActive(true);
        QCOMPARE(query->RecordCount(), 0);
        QCOMPARE(query->FieldCount(), 2);
        QVERIFY(query->Eof());
        // Record numbers start at 1, so 0 stands for "no current row".
        QCOMPARE(query->RecNo(), 0);
        // The columns are known even without rows, and reading them gives the same values as NULL
        // does, with no exception.
        for (int i = 0; i < query->FieldCount(); ++i) {
            TField* field = query->Fields(i);
            QCOMPARE(field->AsString(), QString());
            QCOMPARE(field->AsDateTime(), 0.0);
            QCOMPARE(field->DisplayText(), QString());
            QVERIFY(field->IsNull());
        }
        // Moving within an empty result must do nothing and leave Eof true.
        query->First();
        query->Next();
        QVERIFY(query->Eof());
    }

    void navigation()
    {
        const QString folder = makeDataFolder(newFolder(),
            QStringLiteral("CREATE TABLE T (n INTEGER PRIMARY KEY, v TEXT); INSERT INTO T VALUES (1, 'one'), (2, "
                           "'two'), (3, 'three')"));
        Components form(folder);
        TAdsQuery* query = form.query(QStringLiteral("qryDep"), QStringLiteral("Select v From T Order By n"));
        query->SetActive(true);
        // The column is named v, so this also checks that field names ignore case. The field is
        // fetched once and follows the current row through the loop.
        TField* v = query->FieldByName(QStringLiteral("V"));
        QSignalSpy moved(query, &TDataSet::currentRowChanged);

        QStringList seen;
        for (query->First(); !query->Eof(); query->Next())
            seen << v->AsString();
        QCOMPARE(seen, QStringList({ "one", "two", "three" }));
        QCOMPARE(query->RecNo(), 3); // stays on the last row after the end
        // First finds row 1 already current and sends nothing, the next two moves go to rows 2 and
        // 3, and the last Next only sets Eof. That makes two signals, the last one carrying 3.
        QCOMPARE(moved.count(), 2);
        QCOMPARE(moved.last().at(0).toInt(), 3);

        // Going to a record by number also clears Eof. With three rows, 4 is out of range and
        // raises.
        query->SetRecNo(2);
        QVERIFY(!query->Eof());
        QCOMPARE(v->AsString(), QStringLiteral("two"));
        QCOMPARE(raisedMessage([&] { query->SetRecNo(4); }), QStringLiteral("qryDep: Record number 4 out of range"));
        QCOMPARE(raisedMessage([&] { query->FieldByName(QStringLiteral("Data Path")); }),
            QStringLiteral("qryDep: Field 'Data Path' not found"));
        // FindField answers a missing name with a null pointer where FieldByName raises.
        QCOMPARE(query->FindField(QStringLiteral("Data Path")), nullptr);

        query->SetActive(false);
        query->SetActive(false);
        QCOMPARE(raisedMessage([&] { query->RecordCount(); }),
            QStringLiteral("qryDep: Cannot perform this operation on a closed dataset"));
        // A closed dataset still answers Eof and FieldCount, whereas RecordCount raises.
        QVERIFY(query->Eof());
        QCOMPARE(query->FieldCount(), 0);

        // Each open runs the statement again.
        const SqliteDb db = openRaw(folder + QStringLiteral("/tables.sqlite"));
        execRaw(db.get(), QStringLiteral("INSERT INTO T VALUES (4, 'four')"));
        query->SetActive(true);
        QCOMPARE(query->RecordCount(), 4);
        // New SQL text closes an open query, so rows of the old statement are never shown under
        // the new one.
        query->SetSQL(QStringLiteral("Select v From T Where n = 1"));
        QVERIFY(!query->Active());
    }

    void openResultHoldsNoLock()
    {
        // Two rows are needed: a statement stepped only to its first row would be unfinished and
        // would keep its read lock on the file.
        const QString folder
            = makeDataFolder(newFolder(), QStringLiteral("CREATE TABLE T (v TEXT); INSERT INTO T VALUES ('a'), ('b')"));
        Components form(folder);
        TAdsQuery* query = form.query(QStringLiteral("qryDep"), QStringLiteral("Select v From T"));
        query->SetActive(true);
        const SqliteDb writer = openRaw(folder + QStringLiteral("/tables.sqlite"));
        // No busy timeout on the writer: any lock left by the open result makes this fail at once.
        execRaw(writer.get(), QStringLiteral("BEGIN EXCLUSIVE; UPDATE T SET v = 'c'; COMMIT"));
        // The file now holds 'c', but the open query still gives the value it read when it was
        // opened.
        QCOMPARE(query->FieldByName(QStringLiteral("v"))->AsString(), QStringLiteral("a"));
    }

    void execSqlIsAtomic()
    {
        // With v + 1, row 1 goes from 1 to 2 and passes the check, while row 2 goes from 2 to 3
        // and breaks v < 3.
        const QString folder = makeDataFolder(newFolder(),
            QStringLiteral("CREATE TABLE T (n INTEGER PRIMARY KEY, v INTEGER CHECK (v < 3)); INSERT INTO T VALUES (1, "
                           "1), (2, 2)"));
        const QString file = folder + QStringLiteral("/tables.sqlite");
        Components form(folder);
        TAdsQuery* update = form.query(QStringLiteral("updtDepDate"), QStringLiteral("Update T Set v = v + 1"));

        // Row 1 is changed before row 2 breaks the check; the failed statement leaves neither changed.
        QCOMPARE(
            raisedMessage([&] { update->ExecSQL(); }), QStringLiteral("updtDepDate: CHECK constraint failed: v < 3"));
        QVERIFY(form.connection->IsConnected());
        const QList<QStringList> unchanged = { { "1", "1" }, { "2", "2" } };
        QCOMPARE(readTable(file, QStringLiteral("SELECT n, v FROM T ORDER BY n")).rows, unchanged);

        // The disconnect shows that ExecSQL, like an open, connects by itself when needed.
        form.connection->SetIsConnected(false);
        update->SetSQL(QStringLiteral("Update T Set v = v - 1"));
        update->ExecSQL();
        QCOMPARE(update->RowsAffected(), 2);
        const QList<QStringList> changed = { { "1", "0" }, { "2", "1" } };
        QCOMPARE(readTable(file, QStringLiteral("SELECT n, v FROM T ORDER BY n")).rows, changed);

        // The disconnect has to come first, because the path cannot be changed while connected.
        form.connection->SetIsConnected(false);
        form.connection->SetConnectPath(QString());
        QCOMPARE(raisedMessage([&] { update->ExecSQL(); }), kEmptyPathMessage);
    }

    void practiceListStatement()
    {
        const QString prefix = writeSampleData();
        QVERIFY(!prefix.isEmpty());
        // The folder on disk is MediData, so this path is found only if case and the trailing
        // backslash do not matter.
        Components chooser(QStringLiteral("C:\\MEDIDATA\\"), QStringLiteral("AdsConnectionRootDataPath"));
        TAdsQuery* list = chooser.query(QStringLiteral("MWDBLIST"), kListStatement);
        list->SetActive(true);
        QCOMPARE(list->RecNo(), 1);

        QStringList names;
        QHash<QString, QString> paths;
        for (list->First(); !list->Eof(); list->Next()) {
            names << list->FieldByName(QStringLiteral("Dataset Name"))->AsString();
            // Keyed by name, so the later checks rely on the names being unique; of two equal
            // names only the last path would be kept.
            paths[names.last()] = list->FieldByName(QStringLiteral("Data Path"))->AsString();
        }
        QStringList expected;
        // `rows` is a plain member of the returned RawTable, so the loop keeps the whole temporary
        // alive. A function call in its place would not guarantee that.
        for (const QStringList& row : readTable(prefix + QStringLiteral("/drive_c/MediData/tables.sqlite"),
                 QStringLiteral("SELECT \"Dataset Name\" FROM MWDBLIST"))
                                          .rows)
            expected << row[0];
        std::sort(expected.begin(), expected.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(names, expected);
        QStringList binary = expected;
        binary.sort(Qt::CaseSensitive);
        QVERIFY2(binary != expected, "the sample list should tell a case-insensitive order from a binary one");

        // Every non-blank data path connects, resolved without regard to case; a blank one reads as "".
        int connected = 0;
        for (const QString& name : names) {
            const QString path = paths[name];
            if (path.isEmpty())
                continue;
            Components practice(path);
            const QString error = raisedMessage([&] { practice.connection->SetIsConnected(true); });
            // raisedMessage returns a null string only when nothing was raised, so isNull tells
            // success even from an exception with an empty message.
            if (error.isNull())
                ++connected;
            else
                QVERIFY2(error.startsWith(QStringLiteral("Cannot connect to '%1': there is no folder").arg(path)),
                    qPrintable(error));
        }
        // Makes sure the sample holds a blank path, so the skip above is exercised. Exactly two
        // other paths must connect, and the rest must fail for a missing folder.
        QVERIFY(paths.values().contains(QString()));
        QCOMPARE(connected, 2);
    }

    void depositScanStatement()
    {
        const QString prefix = writeSampleData();
        QVERIFY(!prefix.isEmpty());
        const QSet<QString> expected = irregularEntries(tutorFile(prefix));
        Components main(QStringLiteral("C:\\MediData\\TUTOR\\"));
        TAdsQuery* scan = main.query(QStringLiteral("qryDep"), kScanStatement);
        scan->SetActive(true);

        QStringList names;
        for (int i = 0; i < scan->FieldCount(); ++i)
            names << scan->Fields(i)->FieldName();
        QCOMPARE(names,
            QStringList({ "Deposit Date", "Entry Number", "Date Created", "Chart Number", "Insurance Code",
                "Payor Name", "Payment Amount" }));
        // The count is checked besides the set of entries, since a set would hide a row returned
        // twice.
        QCOMPARE(scan->RecordCount(), expected.size());
        QSet<QString> entries;
        QStringList dates;
        for (scan->First(); !scan->Eof(); scan->Next()) {
            entries << scan->FieldByName(QStringLiteral("Entry Number"))->AsString();
            dates << scan->FieldByName(QStringLiteral("Deposit Date"))->AsString();
        }
        QCOMPARE(entries, expected);
        // The two dates on either side of the cut-off: the last day that is selected and the first
        // that is not.
        QVERIFY(dates.contains(QStringLiteral("1980-12-31")));
        QVERIFY(!dates.contains(QStringLiteral("1981-01-01")));

        scan->SetActive(false);
        scan->SetActive(true);
        QCOMPARE(scan->RecordCount(), expected.size());

        // No deposit in this folder meets the condition, so the open has to succeed with zero
        // rows.
        Components clean(QStringLiteral("c:\\medidata\\clean"));
        TAdsQuery* none = clean.query(QStringLiteral("qryDep"), kScanStatement);
        none->SetActive(true);
        QCOMPARE(none->RecordCount(), 0);
    }

    void depositUpdateStatement()
    {
        const QString prefix = writeSampleData();
        QVERIFY(!prefix.isEmpty());
        const QString file = tutorFile(prefix);
        // Must be read before the update, which changes the very dates that this set is built
        // from.
        const QSet<QString> irregular = irregularEntries(file);
        // The fixed order lets the rows before and after be compared position by position.
        const QString all = QStringLiteral("SELECT * FROM MWDEP ORDER BY \"Entry Number\"");
        const RawTable before = readTable(file, all);
        const int entry = before.columns.indexOf(QStringLiteral("Entry Number"));
        const int deposit = before.columns.indexOf(QStringLiteral("Deposit Date"));
        const int created = before.columns.indexOf(QStringLiteral("Date Created"));
        // A copy turned into the outcome by hand: an irregular row takes its created date as its
        // deposit date and every other cell stays the same.
        RawTable expected = before;
        for (QStringList& row : expected.rows) {
            if (irregular.contains(row[entry]))
                row[deposit] = row[created];
        }

        Components main(QStringLiteral("C:\\MediData\\Tutor"));
        TAdsQuery* update = main.query(QStringLiteral("updtDepDate"), kUpdateStatement);
        update->ExecSQL();
        QCOMPARE(update->RowsAffected(), irregular.size());
        QCOMPARE(readTable(file, all).rows, expected.rows);

        // A deposit whose "Date Created" is itself early stays irregular.
        QCOMPARE(irregularEntries(file).size(),
            static_cast<qsizetype>(
                std::count_if(expected.rows.begin(), expected.rows.end(), [&](const QStringList& row) {
                    return beforeCutOff(row[deposit], row[deposit] == QLatin1String("<NULL>"));
                })));
        // Makes sure the sample has at least one deposit with an early created date, so the count
        // above is not just zero against zero.
        QVERIFY(!irregularEntries(file).isEmpty());
    }

    void updateWaitsForAnotherWriter_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<bool>("succeeds");
        // In the first case a 400 ms lock ends well within the 10 second wait; in the second a 300
        // ms wait gives up long before the 3 second lock is gone. The wide margins keep a slow
        // machine from changing the outcome.
        QTest::newRow("the lock is released within the wait") << 400 << 10000 << true;
        QTest::newRow("the lock outlives the wait") << 3000 << 300 << false;
    }
    void updateWaitsForAnotherWriter()
    {
        QFETCH(int, holdMs);
        QFETCH(int, waitMs);
        QFETCH(bool, succeeds);
        const QString prefix = writeSampleData();
        QVERIFY(!prefix.isEmpty());
        const QString file = tutorFile(prefix);
        const QString all = QStringLiteral("SELECT * FROM MWDEP ORDER BY \"Entry Number\"");
        const QList<QStringList> before = readTable(file, all).rows;
        const qsizetype irregular = irregularEntries(file).size();

        Components main(QStringLiteral("C:\\MediData\\Tutor\\"));
        main.connection->SetBusyTimeout(waitMs);
        // Connecting before the lock is taken leaves only the update to meet it, so the measured
        // time is that of the update alone.
        main.connection->SetIsConnected(true);
        TAdsQuery* update = main.query(QStringLiteral("updtDepDate"), kUpdateStatement);

        // Another program's write transaction, rolled back after holdMs.
        std::promise<bool> locked;
        std::future<bool> lockedFuture = locked.get_future();
        std::thread writer([&] {
            // A promise can be set only once. Without this flag a failing ROLLBACK would set it
            // again, and the exception thrown inside the catch would end the process.
            bool told = false;
            try {
                // Leaving out the create flag makes a wrong path fail here, where an empty new
                // database would otherwise be made and locked.
                const SqliteDb db = openRaw(file, SQLITE_OPEN_READWRITE);
                // BEGIN IMMEDIATE takes the write lock at once. The change to the payor names is
                // rolled back later, so the file ends up with its former rows.
                execRaw(db.get(), QStringLiteral("BEGIN IMMEDIATE; UPDATE MWDEP SET \"Payor Name\" = 'other'"));
                locked.set_value(true);
                told = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
                execRaw(db.get(), QStringLiteral("ROLLBACK"));
            } catch (...) {
                if (!told)
                    locked.set_value(false);
            }
        });
        // Waits until the lock is held or has failed; otherwise the update could run first and
        // meet no lock.
        const bool holding = lockedFuture.get();
        QElapsedTimer timer;
        timer.start();
        const QString error = raisedMessage([&] { update->ExecSQL(); });
        const qint64 elapsed = timer.elapsed();
        // QVERIFY returns from the function when it fails, and destroying a thread that is not
        // joined ends the process. The checks therefore come after the join.
        writer.join();
        QVERIFY(holding);

        if (succeeds) {
            QVERIFY2(error.isNull(), qPrintable(error));
            // The writer starts its sleep a little before the timer starts, so the measured wait
            // can fall slightly short of holdMs; 100 ms covers the gap.
            QVERIFY(elapsed >= holdMs - 100);
            QCOMPARE(update->RowsAffected(), irregular);
            // Fewer but not none, since deposits with an early created date stay irregular.
            QVERIFY(irregularEntries(file).size() < irregular);
        } else {
            // The update has to give up while the other transaction still holds the lock.
            QVERIFY(elapsed < holdMs);
            QCOMPARE(error,
                QStringLiteral("updtDepDate: database is locked: another program holds a lock on '%1' "
                               "(waited %2 ms)")
                    .arg(main.connection->DatabaseFile())
                    .arg(waitMs));
            // Read after the join, when the writer has rolled back, so a difference could only
            // come from the failed update.
            QCOMPARE(readTable(file, all).rows, before);
            // Nothing is left half done: with the lock gone the same update runs.
            update->ExecSQL();
            QCOMPARE(update->RowsAffected(), irregular);
        }
    }
};

// The GUI-less main needs no display. The moc include after it is required because a class with
// Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestAdsQuery)
#include "test_adsquery.moc"
