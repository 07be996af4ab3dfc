#pragma once

// The rows of an open result, kept compact: the cells of each row packed one after another in large
// blocks (a type byte, then 8 bytes of number or a length and the text), and one pointer per row.
// Nothing is moved once written, so growing never copies the rows already read.

#include <sqlite3.h>

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <vector>

enum class CellType : unsigned char { Null, Integer, Float, Text, Blob };

// One cell as read back; `data` points into the buffer and is not terminated.
struct Cell {
    CellType type = CellType::Null;
    qint64 integer = 0;
    double real = 0;
    const char* data = nullptr;
    qsizetype size = 0;
};

class ResultBuffer {
public:
    explicit ResultBuffer(int columnCount);

    // Appends the current row of `statement`, which has the buffer's column count.
    void AppendRow(sqlite3_stmt* statement);

    qsizetype RowCount() const { return rowCount_; }
    // The cell of a row (from 0) and column (from 0); both must be in range.
    Cell At(qsizetype row, int column) const;

private:
    static constexpr std::size_t kRowsPerBlock = 4096;

    unsigned char* allocate(std::size_t bytes);
    const unsigned char* rowStart(qsizetype row) const
    {
        return rowBlocks_[static_cast<std::size_t>(row) / kRowsPerBlock][static_cast<std::size_t>(row) % kRowsPerBlock];
    }

    int columnCount_;
    qsizetype rowCount_ = 0;
    std::vector<std::unique_ptr<unsigned char[]>> blocks_;
    unsigned char* free_ = nullptr;
    std::size_t freeBytes_ = 0;
    std::size_t nextBlockSize_ = 4096;
    std::vector<std::unique_ptr<const unsigned char*[]>> rowBlocks_;
    std::vector<Cell> scratch_;
};
