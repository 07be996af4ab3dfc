// corvane-sample-data DIR [--deposits N] [--irregular-share P]
//
// Writes a sample Medisoft data tree under DIR and prints the Wine prefix folder to use as WINEPREFIX:
//   DIR/prefix/user.reg                       "Root Data Path" = c:\medidata under Software\Medisoft
//   DIR/prefix/dosdevices/c:                  link to ../drive_c
//   DIR/prefix/drive_c/MediData/tables.sqlite MWDBLIST, the practice list
//   DIR/prefix/drive_c/MediData/Tutor/        deposits with irregular dates among regular ones
//   DIR/prefix/drive_c/MediData/Clean/        regular deposits only
//   DIR/prefix/drive_c/MediData/Bench/        with --deposits: N deposits, a share P (default 0.01) irregular

#include "platform/data/SqliteHandle.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Text = std::optional<std::string>;

// sqlite3_exec runs each statement in the string in turn, so callers may join several with
// semicolons; the first failure ends the run and is thrown.
void exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The text is copied into a std::string before sqlite3_free releases SQLite's buffer.
        // Freeing a null pointer is harmless, so the fallback to sqlite3_errmsg needs no branch of
        // its own.
        const std::string message = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

// A new database at `file`, replacing an earlier one; set up for a fast bulk load.
SqliteDb createDatabase(const fs::path& file)
{
    fs::remove(file);
    // A journal left by an interrupted run could be taken for that of the new file and rolled back
    // into it, so it goes together with the database. Removing a file that does not exist is not
    // an error.
    fs::remove(fs::path(file.string() + "-journal"));
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Ownership is taken before the result is checked, because sqlite3_open_v2 usually hands back
    // a handle even when it fails, and that handle has to be closed.
    SqliteDb db(raw);
    if (opened != SQLITE_OK)
        throw std::runtime_error(file.string() + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(opened)));
    // Without a journal a failed load cannot be rolled back. That is acceptable here because the
    // next run deletes the file and starts again.
    exec(db.get(), "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF");
    return db;
}

// Ends the bulk load: later writers get the usual rollback journal and syncing.
void finishDatabase(sqlite3* db)
{
    // Call this after COMMIT: SQLite refuses to change the synchronous setting inside a
    // transaction, and exec would throw.
    exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL");
}

SqliteStatement prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    return SqliteStatement(raw);
}

// An unset value becomes SQL NULL while an empty string stays empty text, a difference that
// deposits 5 and 6 of the irregular practice depend on. SQLITE_TRANSIENT makes SQLite copy the
// bytes, so callers may pass temporaries such as the std::to_string result in bindDeposit.
void bindText(sqlite3_stmt* statement, int index, const Text& value)
{
    if (value)
        sqlite3_bind_text(statement, index, value->data(), static_cast<int>(value->size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(statement, index);
}

// Runs a statement that yields no rows and readies it for the next one; a returned row would count
// as a failure too.
void step(sqlite3* db, sqlite3_stmt* statement)
{
    if (sqlite3_step(statement) != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_reset(statement);
    // sqlite3_reset keeps the old bindings. Without this call deposit 12, which has no amount,
    // would be stored with the 20.0 of deposit 11.
    sqlite3_clear_bindings(statement);
}

struct Practice {
    std::string name;
    std::string dataPath;
};

// The statement is declared after the database, so it is finalized first when the function ends or
// throws. No transaction is opened, so each of the few inserts commits by itself.
void writePracticeList(const fs::path& file, const std::vector<Practice>& practices)
{
    SqliteDb db = createDatabase(file);
    exec(db.get(), R"(CREATE TABLE MWDBLIST (
  "Dataset Name" VARCHAR(40) COLLATE NOCASE,
  "Data Path" VARCHAR(128),
  "Program Version" VARCHAR(10),
  "Data Version" INTEGER,
  "Last Accessed" DATE))");
    SqliteStatement insert = prepare(db.get(), "INSERT INTO MWDBLIST VALUES (?, ?, '8.0', 800, '2009-03-02')");
    for (const Practice& practice : practices) {
        bindText(insert.get(), 1, practice.name);
        bindText(insert.get(), 2, practice.dataPath);
        step(db.get(), insert.get());
    }
    finishDatabase(db.get());
}

// An unset field is written as NULL. Dates are held as plain text so that empty, impossible and
// time-carrying values reach the table unchanged.
struct Deposit {
    long long entry;
    Text depositDate;
    Text dateCreated;
    Text chartNumber;
    Text insuranceCode;
    Text payorName;
    std::optional<double> amount;
};

// SQLite treats these column types as affinities: the date columns keep text that does not look
// like a number, and MONEY turns a whole amount such as 80.0 into the integer 80. A repeated
// "Entry Number" breaks the primary key and makes the insert throw.
const char* const kCreateDeposits = R"(CREATE TABLE MWDEP (
  "Entry Number" INTEGER PRIMARY KEY,
  "Deposit Date" DATE,
  "Payor Name" VARCHAR(40),
  "Payor Type" VARCHAR(12),
  "Payment Method" VARCHAR(12),
  "Check Number" VARCHAR(15),
  "Payment Amount" MONEY,
  "Insurance Code" VARCHAR(5),
  "Chart Number" VARCHAR(8),
  "Description" VARCHAR(40),
  "Date Created" DATE,
  "Date Modified" TIMESTAMP))";

// bindDeposit and writeBenchPractice both bind by these numbers, so a change to the numbering has
// to be made in both. Parameter 5 is the check number and 6 the amount, because the payment method
// between 4 and 5 is a literal.
const char* const kInsertDeposit = R"(INSERT INTO MWDEP
  ("Entry Number", "Deposit Date", "Payor Name", "Payor Type", "Payment Method", "Check Number", "Payment Amount",
   "Insurance Code", "Chart Number", "Description", "Date Created", "Date Modified")
  VALUES (?1, ?2, ?3, ?4, 'Check', ?5, ?6, ?7, ?8, 'Deposit', ?9, '2009-03-02 10:15:00'))";

void bindDeposit(sqlite3_stmt* insert, const Deposit& deposit)
{
    sqlite3_bind_int64(insert, 1, deposit.entry);
    bindText(insert, 2, deposit.depositDate);
    bindText(insert, 3, deposit.payorName);
    // A NULL and an empty insurance code both mean a patient payment, as in deposits 14 and 4.
    bindText(insert, 4, deposit.insuranceCode && !deposit.insuranceCode->empty() ? "Insurance" : "Patient");
    bindText(insert, 5, std::to_string(100000 + deposit.entry));
    // An unset amount is left unbound and becomes NULL, which holds because step clears the
    // bindings after each row.
    if (deposit.amount)
        sqlite3_bind_double(insert, 6, *deposit.amount);
    bindText(insert, 7, deposit.insuranceCode);
    bindText(insert, 8, deposit.chartNumber);
    bindText(insert, 9, deposit.dateCreated);
}

void writeDeposits(const fs::path& file, const std::vector<Deposit>& deposits)
{
    SqliteDb db = createDatabase(file);
    exec(db.get(), kCreateDeposits);
    SqliteStatement insert = prepare(db.get(), kInsertDeposit);
    // One transaction around all rows spares a commit for each insert.
    exec(db.get(), "BEGIN");
    for (const Deposit& deposit : deposits) {
        bindDeposit(insert.get(), deposit);
        step(db.get(), insert.get());
    }
    exec(db.get(), "COMMIT");
    finishDatabase(db.get());
}

// The practice with irregular deposits. The scan ("Deposit Date" < '1981-01-01') selects entries
// 3, 4, 5, 7, 8, 10, 11, 13 and 14; 6 (NULL) and the boundary 2 stay out. Unreadable dates: 7 and 11;
// "Date Created" before 1981: 8; NULL "Date Created": 14; trailing blanks: 3 and 9.
std::vector<Deposit> irregularPractice()
{
    // The dates are compared as text: an empty string sorts before any digit, and "1980-12-31
    // 23:59:59" is already smaller at the fourth character. In these rows "" gives a Text that
    // holds an empty string, whereas std::nullopt gives NULL.
    return {
        { 1, "2003-04-15", "2003-04-15", "AAA00001", "BC01", "Blue Cross", 125.50 },
        { 2, "1981-01-01", "1981-01-01", "AAA00002", "MC01", "Medicare", 80.0 },
        { 3, "1980-12-31", "2003-05-02", "AAA00003", "AE01", "Aetna   ", 42.10 },
        { 4, "1899-12-30", "2004-01-10", "MUL00001", "", "Müller, Jürgen", 15.0 },
        { 5, "", "2004-02-11", "BBB00001", "BC01", "Blue Cross", 300.0 },
        { 6, std::nullopt, "2004-03-01", "BBB00002", "MC01", "Medicare", 12.34 },
        { 7, "0000-00-00", "2004-04-04", "CCC00001", "", "Núñez, José", 55.55 },
        { 8, "1975-06-30", "1979-02-28", "CCC00002", "CI01", "Cigna", 99.99 },
        { 9, "2005-07-04", "2005-07-04", "DDD00001   ", "", "O'Brien & Sons", 10.0 },
        { 10, "1970-01-01", "2006-08-09", "TKY00001", "", "東京クリニック", 75.25 },
        { 11, "1980-02-30", "2006-09-10", "EEE00001", "", "Ελληνική Ιατρική", 20.0 },
        { 12, "2010-10-10 14:30:00", "2010-10-10", "FFF00001", "MC01", "Medicare", std::nullopt },
        { 13, "1980-12-31 23:59:59", "2007-01-02", "GGG00001", "BC01", "Blue Cross", 1234.5 },
        { 14, "1980-06-01", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 5.0 },
    };
}

std::vector<Deposit> regularPractice()
{
    // No date sorts before '1981-01-01', so the scan finds nothing here. The rows still cover the
    // boundary day, a leap day and a date with a time.
    return {
        { 1, "1981-01-01", "1981-01-01", "REG00001", "BC01", "Blue Cross", 60.0 },
        { 2, "1995-11-20", "1995-11-20", "REG00002", "MC01", "Medicare", 45.5 },
        { 3, "2008-02-29", "2008-03-01", "REG00003", "", "Smith, Anna", 20.0 },
        { 4, "2021-12-31 08:00:00", "2021-12-31", "REG00004", "AE01", "Aetna", 310.75 },
    };
}

// N deposits; deposit i is irregular when the running share crosses a whole number, so the irregular ones
// are spread evenly.
void writeBenchPractice(const fs::path& file, long long count, double share)
{
    // Each of these sorts before '1981-01-01', so an irregular row is one that the scan selects.
    static const char* const irregularDates[] = { "1980-12-31", "1899-12-30", "1975-06-30", "1980-06-15" };
    static const char* const payors[] = { "Blue Cross", "Medicare", "Aetna", "Cigna", "Müller, Jürgen", "Smith, Anna",
        "東京クリニック", "O'Brien & Sons" };
    // Runs parallel to payors: the first four are insurers with a code, the last four have none
    // and count as patients. Both arrays need eight entries to match the % 8 below.
    static const char* const codes[] = { "BC01", "MC01", "AE01", "CI01", "", "", "", "" };

    SqliteDb db = createDatabase(file);
    exec(db.get(), kCreateDeposits);
    SqliteStatement insert = prepare(db.get(), kInsertDeposit);
    exec(db.get(), "BEGIN");
    // The fixed start value makes equal arguments give equal rows on each run. It must not be
    // zero, since the shifts and XORs of this xorshift generator would then return zero forever.
    unsigned long long seed = 88172645463325252ULL;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    char deposited[16], created[16], chart[16];
    for (long long i = 0; i < count; ++i) {
        // With a share of 0.01 the products for i = 99 are 1.0 and 0.99, which truncate to 1 and
        // 0, so entry 100 is the first irregular one. A share of 0 selects none and a share of 1
        // selects every row.
        const bool irregular = static_cast<long long>(static_cast<double>(i + 1) * share)
            > static_cast<long long>(static_cast<double>(i) * share);
        const unsigned long long r = next();
        // Year, month and day are successive mixed-radix digits of r, with 420 being 35 * 12. For
        // r = 1000 they are 1990 + 20, 1 + 4 and 1 + 2, giving 2010-05-03. Days stop at 28 so that
        // the date exists in any month.
        std::snprintf(
            created, sizeof created, "%04d-%02d-%02d", 1990 + int(r % 35), 1 + int(r / 35 % 12), 1 + int(r / 420 % 28));
        // The remainder keeps the number to seven digits, so chart numbers repeat after ten
        // million deposits.
        std::snprintf(chart, sizeof chart, "P%07lld", i % 10000000);
        // Only the deposit date becomes irregular; "Date Created" keeps the generated date.
        const char* deposit = irregular ? irregularDates[i % 4] : created;
        std::snprintf(deposited, sizeof deposited, "%s", deposit);
        const unsigned which = static_cast<unsigned>(r >> 40) % 8;

        sqlite3_bind_int64(insert.get(), 1, i + 1);
        // SQLITE_STATIC makes SQLite read these buffers in place, so they must stay unchanged
        // until the step is done. They live outside the loop and are refilled only after the
        // reset.
        sqlite3_bind_text(insert.get(), 2, deposited, -1, SQLITE_STATIC);
        sqlite3_bind_text(insert.get(), 3, payors[which], -1, SQLITE_STATIC);
        sqlite3_bind_text(insert.get(), 4, codes[which][0] ? "Insurance" : "Patient", -1, SQLITE_STATIC);
        // Bound as an integer, but the VARCHAR column's text affinity stores it as text, like the
        // check numbers from bindDeposit.
        sqlite3_bind_int64(insert.get(), 5, 100000 + i);
        sqlite3_bind_double(insert.get(), 6, static_cast<double>(r % 100000) / 100.0);
        sqlite3_bind_text(insert.get(), 7, codes[which], -1, SQLITE_STATIC);
        sqlite3_bind_text(insert.get(), 8, chart, -1, SQLITE_STATIC);
        sqlite3_bind_text(insert.get(), 9, created, -1, SQLITE_STATIC);
        if (sqlite3_step(insert.get()) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db.get()));
        // The bindings need no clearing, because every pass binds all nine parameters again.
        sqlite3_reset(insert.get());
    }
    exec(db.get(), "COMMIT");
    finishDatabase(db.get());
}

void writeRegistry(const fs::path& file)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // Backslashes are doubled once for C++ and once for the registry format, so the file holds
    // c:\\medidata, which stands for c:\medidata.
    out << "WINE REGISTRY Version 2\n"
           ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n"
           "\n"
           "[Software\\\\Medisoft] 1700000000\n"
           "#time=1d9b2c3a4e5f600\n"
           "\"Root Data Path\"=\"c:\\\\medidata\"\n"
           "\n";
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

void linkDrive(const fs::path& devices)
{
    const fs::path link = devices / "c:";
    std::error_code ignored;
    // Removes the link itself and not the folder it points to. An error can be ignored because
    // creating the link throws if something is still in the way.
    fs::remove(link, ignored);
    // The target is relative to the folder holding the link, so the tree can be moved as a whole.
    fs::create_directory_symlink("../drive_c", link);
}

// Unset deposits means no Bench practice, while 0 creates one with an empty table. An unset share
// is replaced by the default in main.
struct Options {
    fs::path dir;
    std::optional<long long> deposits;
    std::optional<double> share;
};

// Accepts the text only when the number uses all of it, so "", "12x", " 5" and "+5" fail, as does
// a value out of range.
template <typename Number> bool parseNumber(const std::string& text, Number& value)
{
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && ptr == end;
}

std::optional<Options> parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option in last place has no value, fails this test and ends in the rejecting branch
        // below. If an option is repeated, the last value counts.
        if ((arg == "--deposits" || arg == "--irregular-share") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--deposits") {
                long long count = 0;
                if (!parseNumber(value, count) || count < 0)
                    return std::nullopt;
                options.deposits = count;
            } else {
                double share = 0;
                // Written as a negated range so that "nan", which from_chars accepts, is rejected
                // as well.
                if (!parseNumber(value, share) || !(share >= 0 && share <= 1))
                    return std::nullopt;
                options.share = share;
            }
        } else if (options.dir.empty() && !arg.empty() && arg[0] != '-') {
            options.dir = arg;
        } else {
            return std::nullopt;
        }
    }
    // Checked after the loop so that the two options may come in either order.
    if (options.dir.empty() || (options.share && !options.deposits))
        return std::nullopt;
    return options;
}

} // namespace

// Exit codes are 2 for bad arguments, 1 for a failed write and 0 for success.
int main(int argc, char** argv)
{
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        std::cerr << "usage: corvane-sample-data DIR [--deposits N] [--irregular-share P]\n"
                     "  writes a sample Medisoft data tree under DIR and prints the folder to use as WINEPREFIX;\n"
                     "  --deposits adds a practice of N deposits, a share P (0 to 1, default 0.01) of them irregular\n";
        return 2;
    }
    try {
        // Made absolute so that the printed prefix works from any working directory.
        const fs::path prefix = fs::absolute(options->dir / "prefix").lexically_normal();
        const fs::path root = prefix / "drive_c" / "MediData";
        // The folders must exist before the link, registry and databases are written into them.
        // Existing ones are kept, so a run can be repeated over the same DIR.
        fs::create_directories(prefix / "dosdevices");
        fs::create_directories(root / "Tutor");
        fs::create_directories(root / "Clean");
        linkDrive(prefix / "dosdevices");
        writeRegistry(prefix / "user.reg");

        // The paths differ in case from the folders on disk, so a reader on a case-sensitive file
        // system has to match them without regard to case. The last two entries lead to no data:
        // one path is blank, and the Moved folder is not created.
        std::vector<Practice> practices = {
            { "Tutor Practice", "C:\\MediData\\TUTOR\\" },
            { "clean Family Clinic", "c:\\medidata\\clean" },
            { "Blank Path Practice", "   " },
            { "Moved Practice", "C:\\MediData\\Moved\\" },
        };
        writeDeposits(root / "Tutor" / "tables.sqlite", irregularPractice());
        writeDeposits(root / "Clean" / "tables.sqlite", regularPractice());
        if (options->deposits) {
            fs::create_directories(root / "Bench");
            writeBenchPractice(root / "Bench" / "tables.sqlite", *options->deposits, options->share.value_or(0.01));
            practices.push_back({ "Bench Practice", "C:\\MEDIDATA\\BENCH\\" });
        }
        writePracticeList(root / "tables.sqlite", practices);
        // Printed only after everything has been written, so a script that captures standard
        // output gets no path from a failed run.
        std::cout << prefix.string() << '\n';
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "corvane-sample-data: " << error.what() << '\n';
        return 1;
    }
}
