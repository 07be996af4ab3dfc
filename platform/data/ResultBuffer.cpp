/*
 * Packs result rows into byte blocks and reads single cells back. AppendRow measures a row,
 * reserves that size through allocate and then writes the cells, so a row lies in one piece. At
 * walks the same encoding from the start of the row, so reaching a later column costs more. Both
 * sides must agree on each size, or the cells behind a mismatch are misread. Text handed out
 * points into the blocks and lives only as long as the buffer.
 */
#include "platform/data/ResultBuffer.h"

#include "platform/core/Exceptions.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kMaxBlockSize = std::size_t(1) << 20;

// Must count just what writeVarint writes, because the row's space is reserved from this sum. Each
// byte carries seven bits: 127 takes one byte, 128 two, 16384 three.
std::size_t varintSize(std::size_t value)
{
    std::size_t size = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++size;
    }
    return size;
}

// The lowest seven bits go first, and a set high bit says that more bytes follow: 300 is written
// as AC 02.
unsigned char* writeVarint(unsigned char* out, std::size_t value)
{
    while (value >= 0x80) {
        *out++ = static_cast<unsigned char>(value | 0x80);
        value >>= 7;
    }
    *out++ = static_cast<unsigned char>(value);
    return out;
}

// Returns the position after the length. AC 02 gives 0x2C plus 2 shifted by 7, that is 44 + 256 =
// 300.
const unsigned char* readVarint(const unsigned char* in, std::size_t& value)
{
    value = 0;
    int shift = 0;
    for (;;) {
        const unsigned char byte = *in++;
        value |= std::size_t(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return in;
        shift += 7;
    }
}

} // namespace

ResultBuffer::ResultBuffer(int columnCount)
    : columnCount_(columnCount)
    , scratch_(static_cast<std::size_t>(columnCount))
{
}

unsigned char* ResultBuffer::allocate(std::size_t bytes)
{
    if (bytes > freeBytes_) {
        // Reached only when the row does not fit the open block; the limit here is 256 KiB.
        if (bytes > kMaxBlockSize / 4) {
            // A large row gets a block of its own; the current block stays open for the rows after it.
            blocks_.emplace_back(new unsigned char[bytes]);
            return blocks_.back().get();
        }
        // A first row of 10000 bytes raises 4096 to 16384, and the block after that starts at
        // 32768. What was left of the previous block stays unused.
        while (nextBlockSize_ < bytes)
            nextBlockSize_ *= 2;
        blocks_.emplace_back(new unsigned char[nextBlockSize_]);
        free_ = blocks_.back().get();
        freeBytes_ = nextBlockSize_;
        nextBlockSize_ = std::min(nextBlockSize_ * 2, kMaxBlockSize);
    }
    unsigned char* out = free_;
    free_ += bytes;
    freeBytes_ -= bytes;
    return out;
}

void ResultBuffer::AppendRow(sqlite3_stmt* statement)
{
    std::size_t bytes = 0;
    for (int column = 0; column < columnCount_; ++column) {
        Cell& cell = scratch_[static_cast<std::size_t>(column)];
        // Each sqlite3_column_* call costs about as much as copying a short value: ask for the type once.
        const int type = sqlite3_column_type(statement, column);
        switch (type) {
        case SQLITE_INTEGER:
            cell.type = CellType::Integer;
            cell.integer = sqlite3_column_int64(statement, column);
            bytes += 1 + sizeof(qint64);
            break;
        case SQLITE_FLOAT:
            cell.type = CellType::Float;
            cell.real = sqlite3_column_double(statement, column);
            bytes += 1 + sizeof(double);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const bool text = type == SQLITE_TEXT;
            cell.type = text ? CellType::Text : CellType::Blob;
            cell.data = text ? reinterpret_cast<const char*>(sqlite3_column_text(statement, column))
                             : static_cast<const char*>(sqlite3_column_blob(statement, column));
            // Asked after the pointer: sqlite3_column_text may convert the value, and the count
            // must belong to the converted bytes.
            cell.size = sqlite3_column_bytes(statement, column);
            // SQLite gives a null pointer for an empty blob, so null alone is no failure.
            if (!cell.data && cell.size > 0)
                throw EOutOfMemory("Out of memory while reading a result row");
            bytes += 1 + varintSize(static_cast<std::size_t>(cell.size)) + static_cast<std::size_t>(cell.size);
            break;
        }
        default:
            cell.type = CellType::Null;
            bytes += 1;
            break;
        }
    }

    // The scratch cells still point into SQLite's memory, which the next step of the statement may
    // release, so the bytes are copied before returning.
    unsigned char* const start = allocate(bytes);
    unsigned char* out = start;
    for (const Cell& cell : scratch_) {
        *out++ = static_cast<unsigned char>(cell.type);
        switch (cell.type) {
        case CellType::Integer:
            // Numbers follow the type byte directly and are unaligned, so they are copied rather
            // than accessed through a cast pointer.
            std::memcpy(out, &cell.integer, sizeof(qint64));
            out += sizeof(qint64);
            break;
        case CellType::Float:
            std::memcpy(out, &cell.real, sizeof(double));
            out += sizeof(double);
            break;
        case CellType::Text:
        case CellType::Blob:
            out = writeVarint(out, static_cast<std::size_t>(cell.size));
            if (cell.size > 0)
                std::memcpy(out, cell.data, static_cast<std::size_t>(cell.size));
            out += cell.size;
            break;
        case CellType::Null:
            break;
        }
    }

    // Row 5000 goes to index 904 of the second pointer block; a new block begins whenever the
    // index is 0.
    const std::size_t index = static_cast<std::size_t>(rowCount_) % kRowsPerBlock;
    if (index == 0)
        rowBlocks_.emplace_back(new const unsigned char*[kRowsPerBlock]);
    rowBlocks_.back()[index] = start;
    ++rowCount_;
}

Cell ResultBuffer::At(qsizetype row, int column) const
{
    const unsigned char* in = rowStart(row);
    for (int skipped = 0; skipped < column; ++skipped) {
        switch (static_cast<CellType>(*in++)) {
        case CellType::Integer:
        case CellType::Float:
            in += 8;
            break;
        case CellType::Text:
        case CellType::Blob: {
            std::size_t size = 0;
            in = readVarint(in, size);
            in += size;
            break;
        }
        case CellType::Null:
            break;
        }
    }

    Cell cell;
    cell.type = static_cast<CellType>(*in++);
    switch (cell.type) {
    case CellType::Integer:
        std::memcpy(&cell.integer, in, sizeof(qint64));
        break;
    case CellType::Float:
        std::memcpy(&cell.real, in, sizeof(double));
        break;
    case CellType::Text:
    case CellType::Blob: {
        std::size_t size = 0;
        in = readVarint(in, size);
        cell.data = reinterpret_cast<const char*>(in);
        cell.size = static_cast<qsizetype>(size);
        break;
    }
    case CellType::Null:
        break;
    }
    return cell;
}
