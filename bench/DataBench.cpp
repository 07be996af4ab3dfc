// The data layer's cases: the deposit scan (open and row count), the repair update and the memory of an open
// scan, each against the same work done with SQLite's C API directly on the same file.

#include "bench/BenchPractices.h"
#include "bench/BenchTable.h"
#include "bench/ProcessStatus.h"

#include "platform/data/AdsConnection.h"
#include "platform/data/AdsQuery.h"
#include "platform/data/SqliteHandle.h"
#include "repair/Unit1.h"

#include <benchmark/benchmark.h>

#include <QObject>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The values of a result as SQLite hands them out: the bytes of each text or blob, 8 for each number.
struct ResultTotals {
    long long rows = 0;
    long long valueBytes = 0;
    unsigned long long checksum = 0;
};

// Opened as the data layer opens it: read-write, without the connection's mutex.
SqliteDb openFile(const fs::path& file)
{
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    SqliteDb db(raw);
    if (opened != SQLITE_OK)
        throw std::runtime_error(file.string() + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(opened)));
    return db;
}

// Steps every row of `sql` over `db` and reads every column.
ResultTotals stepAll(sqlite3* db, const QByteArray& sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    const SqliteStatement statement(raw);
    const int columns = sqlite3_column_count(raw);
    ResultTotals totals;
    int stepped;
    while ((stepped = sqlite3_step(raw)) == SQLITE_ROW) {
        ++totals.rows;
        for (int column = 0; column < columns; ++column) {
            switch (sqlite3_column_type(raw, column)) {
            case SQLITE_INTEGER:
                totals.checksum += static_cast<unsigned long long>(sqlite3_column_int64(raw, column));
                totals.valueBytes += 8;
                break;
            case SQLITE_FLOAT:
                totals.checksum += static_cast<unsigned long long>(sqlite3_column_double(raw, column));
                totals.valueBytes += 8;
                break;
            case SQLITE_TEXT: {
                const unsigned char* text = sqlite3_column_text(raw, column);
                const int size = sqlite3_column_bytes(raw, column);
                totals.checksum += size > 0 ? text[0] : 0;
                totals.valueBytes += size;
                break;
            }
            case SQLITE_BLOB: {
                const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(raw, column));
                const int size = sqlite3_column_bytes(raw, column);
                totals.checksum += size > 0 ? blob[0] : 0;
                totals.valueBytes += size;
                break;
            }
            default:
                break;
            }
        }
    }
    if (stepped != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
    return totals;
}

// The main window's data components over one data folder.
class DataForm {
public:
    explicit DataForm(const fs::path& folder)
    {
        datapath_->setObjectName(QStringLiteral("datapath"));
        datapath_->SetConnectPath(QString::fromStdString(folder.string()));
    }

    TAdsQuery* Query(const QString& name, const QString& sql)
    {
        auto* query = new TAdsQuery(&owner_);
        query->setObjectName(name);
        query->SetDatabaseName(datapath_->objectName());
        query->SetSQL(sql);
        return query;
    }

private:
    QObject owner_;
    TAdsConnection* datapath_ = new TAdsConnection(&owner_);
};

bool requireFile(benchmark::State& state, const fs::path& file)
{
    if (fs::is_regular_file(file))
        return true;
    state.SkipWithError(("no practice file " + file.string() + "; scripts/bench writes it").c_str());
    return false;
}

void scanOurs(benchmark::State& state, const BenchPractice& practice)
{
    const fs::path file = PracticeTablesFile(practice);
    if (!requireFile(state, file))
        return;
    int rows = 0;
    for (auto _ : state) {
        DataForm form(file.parent_path());
        TAdsQuery* scan = form.Query(QStringLiteral("qryDep"), TForm1::kScanStatement);
        scan->SetActive(true);
        rows = scan->RecordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}

void scanFloor(benchmark::State& state, const BenchPractice& practice)
{
    const fs::path file = PracticeTablesFile(practice);
    if (!requireFile(state, file))
        return;
    const QByteArray sql = TForm1::kScanStatement.toUtf8();
    ResultTotals totals;
    for (auto _ : state) {
        const SqliteDb db = openFile(file);
        totals = stepAll(db.get(), sql);
        benchmark::DoNotOptimize(totals);
    }
    state.counters["rows"] = static_cast<double>(totals.rows);
}

void syncFile(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path.string());
    const int synced = ::fsync(fd);
    ::close(fd);
    if (synced != 0)
        throw std::runtime_error("cannot sync " + path.string());
}

// A copy of the practice's tables file in a folder of its own, written through to the disk so that the
// update's own syncs write only what the update changes.
fs::path freshCopy(const BenchPractice& practice)
{
    const fs::path folder = ScratchFolder() / practice.Name();
    fs::create_directories(folder);
    const fs::path copy = folder / "tables.sqlite";
    fs::remove(folder / "tables.sqlite-journal");
    fs::copy_file(PracticeTablesFile(practice), copy, fs::copy_options::overwrite_existing);
    syncFile(copy);
    syncFile(folder);
    return copy;
}

template <typename Update> void timeUpdates(benchmark::State& state, const BenchPractice& practice, Update&& update)
{
    if (!requireFile(state, PracticeTablesFile(practice)))
        return;
    for (auto _ : state) {
        const fs::path copy = freshCopy(practice);
        const auto start = std::chrono::steady_clock::now();
        update(copy);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
    }
}

void updateOurs(benchmark::State& state, const BenchPractice& practice)
{
    timeUpdates(state, practice, [](const fs::path& copy) {
        DataForm form(copy.parent_path());
        form.Query(QStringLiteral("updtDepDate"), TForm1::kRepairStatement)->ExecSQL();
    });
}

void updateFloor(benchmark::State& state, const BenchPractice& practice)
{
    const QByteArray sql = TForm1::kRepairStatement.toUtf8();
    timeUpdates(state, practice, [&sql](const fs::path& copy) {
        const SqliteDb db = openFile(copy);
        if (sqlite3_exec(db.get(), sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db.get()));
    });
}

struct OpenMemory {
    long long peakBytes = -1; // the growth of the peak resident set while the scan opens
    long long heldBytes = -1; // the heap in use once it is open, less what was in use before
    int rows = 0;
};

long long heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

// Opens the scan in a child process, whose peak resident set starts from a trimmed heap and is reset
// just before the open, so that what earlier cases left behind does not count.
OpenMemory measureOpenInChild(const fs::path& folder)
{
    int channel[2];
    if (::pipe(channel) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        ::close(channel[0]);
        OpenMemory memory;
        {
            DataForm form(folder);
            TAdsQuery* scan = form.Query(QStringLiteral("qryDep"), TForm1::kScanStatement);
            ::malloc_trim(0);
            std::ofstream("/proc/self/clear_refs") << "5";
            const long long residentBefore = StatusBytes("VmRSS");
            const long long heapBefore = heapInUse();
            scan->SetActive(true);
            memory.rows = scan->RecordCount();
            memory.peakBytes = StatusBytes("VmHWM") - residentBefore;
            memory.heldBytes = heapInUse() - heapBefore;
        }
        const bool written = ::write(channel[1], &memory, sizeof memory) == static_cast<ssize_t>(sizeof memory);
        ::_exit(written ? 0 : 1);
    }
    ::close(channel[1]);
    OpenMemory memory;
    const bool read = ::read(channel[0], &memory, sizeof memory) == static_cast<ssize_t>(sizeof memory);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the measuring process failed");
    return memory;
}

void scanMemory(benchmark::State& state, const BenchPractice& practice)
{
    const fs::path file = PracticeTablesFile(practice);
    if (!requireFile(state, file))
        return;
    const SqliteDb db = openFile(file);
    const ResultTotals totals = stepAll(db.get(), TForm1::kScanStatement.toUtf8());
    OpenMemory memory;
    for (auto _ : state)
        memory = measureOpenInChild(file.parent_path());
    if (memory.rows != totals.rows) {
        state.SkipWithError("the scan's row count differs from SQLite's");
        return;
    }
    state.counters["ours"] = static_cast<double>(memory.peakBytes);
    state.counters["floor"] = static_cast<double>(totals.valueBytes);
    state.counters["held"] = static_cast<double>(memory.heldBytes);
    state.counters["rows"] = static_cast<double>(totals.rows);
}

// Both sides of a case, repeated in turns with the other cases (scripts/bench interleaves them); the table
// takes the fastest repetition of each, which leaves out what the machine's disk and scheduler add at random.
// An update waits on the disk's syncs and varies more, so it is repeated more often.
template <typename Function>
void registerPair(const std::string& caseName, CaseSpec spec, Function ours, Function floor,
    const BenchPractice& practice, bool update)
{
    DeclareCase(caseName, spec);
    for (const auto& [name, function] :
        { std::pair { OursName(caseName), ours }, std::pair { FloorName(caseName), floor } }) {
        benchmark::internal::Benchmark* bench
            = WithExtremes(benchmark::RegisterBenchmark(name.c_str(), function, practice));
        bench->Unit(benchmark::kMillisecond);
        if (update) {
            // One update a repetition: each needs a fresh copy of the file, made outside the timed part.
            bench->UseManualTime()->Iterations(1)->Repetitions(practice.rows >= 1000000 ? 12 : 40);
        } else {
            bench->Repetitions(5);
            if (practice.rows >= 1000000)
                bench->Iterations(2);
        }
    }
}

} // namespace

void RegisterDataBenchmarks()
{
    using Case = void (*)(benchmark::State&, const BenchPractice&);
    for (const BenchPractice& practice : BenchPractices()) {
        CaseSpec scan;
        if (practice.rows >= 1000000)
            scan.maxRatio = 1.5;
        registerPair<Case>("scan, " + practice.Label(), scan, scanOurs, scanFloor, practice, false);
    }
    CaseSpec update;
    update.maxRatio = 1.1;
    for (const BenchPractice& practice : BenchPractices())
        registerPair<Case>("update, " + practice.Label(), update, updateOurs, updateFloor, practice, true);

    const BenchPractice largest = { 1000000, 100 };
    const std::string memoryCase = "memory of the open scan, " + largest.Label() + " (peak over the rows' bytes)";
    CaseSpec memory;
    memory.unit = CaseUnit::Mebibytes;
    memory.maxRatio = 2.0;
    DeclareCase(memoryCase, memory);
    benchmark::RegisterBenchmark(memoryCase.c_str(), scanMemory, largest)->Iterations(1);
}
