/*
 * Checks the version code from the inside out: look-ups in a raw block, look-ups in the buffer
 * that the Windows functions work on, finding the block in PE and ELF bytes, and last the
 * functions that take a path. Tests of damaged input start from a valid block or file and
 * overwrite a field or two at known offsets; the reader must then report nothing, or a value that
 * stays within its node. Query and BlockOf make the calls that these tests share.
 */
#include "platform/version/ExecutableFile.h"
#include "platform/version/VersionBlock.h"
#include "platform/version/WinVer.h"
#include "tests/version/VersionFixtures.h"
#include "tools/versionblock/VersionBlockWriter.h"

#include <QtTest>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>

namespace {

QByteArray ToQt(const Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

Bytes FromQt(const QByteArray& bytes)
{
    return Bytes(bytes.begin(), bytes.end());
}

// Built at the first call and shared from then on. The order of the strings matters:
// malformedBlock damages CompanyName, the first one, to stop the walk before it reaches
// FileVersion. Comments ends with U+1D11E, which takes a surrogate pair in UTF-16.
const Bytes& SampleBlock()
{
    static const Bytes block = MakeStringTableBlock("040904E4",
        { { "CompanyName", "Corvane developers" }, { "FileVersion", "1.2.3.4" }, { "ProductVersion", "1.2" },
            { "Comments", "Grüße \xF0\x9D\x84\x9E" } });
    return block;
}

const Bytes& OtherBlock()
{
    static const Bytes block = MakeStringTableBlock("040704E4", { { "FileVersion", "9.9" } });
    return block;
}

// `block` after `damage`.
QByteArray Damaged(Bytes block, const std::function<void(Bytes&)>& damage)
{
    damage(block);
    return ToQt(block);
}

// Each call builds a new file, so damage does not add up between rows. The fixture's offsets were
// recorded before the damage and stay valid because the rows overwrite bytes without inserting
// any.
QByteArray DamagedPe(bool pe32Plus, const std::function<void(PeFixture&)>& damage)
{
    PeFixture fixture = MakePeFixture(pe32Plus, { SampleBlock() });
    damage(fixture);
    return ToQt(fixture.bytes);
}

QByteArray DamagedElf(bool bigEndian, const std::function<void(ElfFixture&)>& damage)
{
    ElfFixture fixture = MakeElfFixture(true, bigEndian, SampleBlock());
    damage(fixture);
    return ToQt(fixture.bytes);
}

// The block in the first `size` bytes of `file` (all of them by default).
std::optional<Bytes> BlockOf(const QByteArray& file, qsizetype size = -1)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(file.constData());
    // A negative size stands for the whole file; 0 is a real size and gives an empty span. The
    // span can end while the file's memory goes on, so a cut needs no copy.
    return ReadVersionBlock(SpanByteSource({ data, static_cast<std::size_t>(size < 0 ? file.size() : size) }));
}

struct Found {
    bool found = false;
    QByteArray value;
    bool insideBuffer = false;
};

// Looks `path` up the way a caller of the Windows functions does, in a buffer made for `block`.
Found Query(const Bytes& block, const char* path)
{
    const std::vector<std::uint8_t> buffer = MakeVersionInfoBuffer(block);
    void* value = nullptr;
    std::uint32_t length = 0;
    Found result;
    result.found = VerQueryValueA(buffer.data(), path, &value, &length) != 0;
    if (result.found) {
        const auto* bytes = static_cast<const std::uint8_t*>(value);
        // Both ends are checked before anything is copied, so a wrong length fails the test
        // instead of reading foreign memory. The copy is needed because the pointer leads into
        // buffer, which is gone once this function returns.
        result.insideBuffer = bytes >= buffer.data() && bytes + length <= buffer.data() + buffer.size();
        if (result.insideBuffer)
            result.value = QByteArray(static_cast<const char*>(value), length);
    }
    return result;
}

// The zero is part of the length that VerQueryValueA reports for text: "1.2" gives 4 bytes.
QByteArray Text(const char* text)
{
    return QByteArray(text, static_cast<qsizetype>(std::strlen(text) + 1));
}

} // namespace

class TestVersionInfo : public QObject {
    Q_OBJECT
private slots:
    void lookUp_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("found");
        // Text values with their terminating zero; binary values as they stand.
        QTest::addColumn<QByteArray>("value");

        // The root's header takes 6 bytes and its key "VS_VERSION_INFO" with the zero 32, which
        // makes 38; padding to a multiple of 4 puts the fixed file info at 40. It is 52 bytes
        // long.
        const QByteArray fixed = ToQt(SampleBlock()).mid(40, 52);
        QTest::newRow("a full path") << QByteArray("StringFileInfo\\040904E4\\FileVersion") << true << Text("1.2.3.4");
        QTest::newRow("a leading backslash")
            << QByteArray("\\StringFileInfo\\040904E4\\ProductVersion") << true << Text("1.2");
        QTest::newRow("doubled and trailing backslashes are skipped")
            << QByteArray("\\\\StringFileInfo\\\\040904E4\\FileVersion\\") << true << Text("1.2.3.4");
        QTest::newRow("keys match in any case")
            << QByteArray("stringfileinfo\\040904e4\\FILEVERSION") << true << Text("1.2.3.4");
        QTest::newRow("text beyond ASCII comes as UTF-8")
            << QByteArray("StringFileInfo\\040904E4\\Comments") << true << Text("Grüße \xF0\x9D\x84\x9E");
        QTest::newRow("a table's own value is empty") << QByteArray("StringFileInfo\\040904E4") << true << Text("");
        QTest::newRow("the root names the fixed file info") << QByteArray("\\") << true << fixed;
        QTest::newRow("so does the empty path") << QByteArray("") << true << fixed;
        // Two little-endian words, language 0x0409 and code page 0x04E4 (1252). No zero is added,
        // so the length is exactly 4.
        QTest::newRow("the translation list is binary")
            << QByteArray("VarFileInfo\\Translation") << true << QByteArray("\x09\x04\xE4\x04", 4);
        // Together with the next row this demands that whole keys are compared: a comparison over
        // the shorter length would accept both.
        QTest::newRow("a key's prefix does not match")
            << QByteArray("StringFileInfo\\040904E4\\FileVer") << false << QByteArray();
        QTest::newRow("a longer key does not match")
            << QByteArray("StringFileInfo\\040904E4\\FileVersions") << false << QByteArray();
        QTest::newRow("another translation")
            << QByteArray("StringFileInfo\\040904B0\\FileVersion") << false << QByteArray();
        QTest::newRow("a name below a string")
            << QByteArray("StringFileInfo\\040904E4\\FileVersion\\x") << false << QByteArray();
    }
    void lookUp()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, found);
        QFETCH(QByteArray, value);

        const Found result = Query(SampleBlock(), path.constData());
        QCOMPARE(result.found, found);
        if (found) {
            QVERIFY(result.insideBuffer);
            QCOMPARE(result.value, value);
        }
    }

    void fixedFileInfo()
    {
        const std::optional<VersionValue> root = FindVersionValue(SampleBlock(), "\\");
        QVERIFY(root && !root->text);
        const QByteArray info = ToQt(SampleBlock()).mid(static_cast<qsizetype>(root->offset), 52);
        // The signature 0xFEEF04BD reads backwards because it is stored little-endian; likewise
        // the version's first half, 0x00010002, lies there as 02 00 01 00.
        QCOMPARE(info.left(4), QByteArray("\xBD\x04\xEF\xFE", 4));
        // File version 1.2.3.4: the high word pair, then the low one.
        QCOMPARE(info.mid(8, 8), QByteArray("\x02\x00\x01\x00\x04\x00\x03\x00", 8));
    }

    // An empty parts list belongs to the rows that must be refused and is not compared. A part has
    // to fit 16 bits, so 65535 passes and 65536 does not. Parts may be left out, but not after a
    // dot.
    void versionNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QList<int>>("parts");
        QTest::newRow("four parts") << "1.0.0.0" << true << QList<int> { 1, 0, 0, 0 };
        QTest::newRow("missing parts are zero") << "2.5" << true << QList<int> { 2, 5, 0, 0 };
        QTest::newRow("the largest part") << "65535.1.2.3" << true << QList<int> { 65535, 1, 2, 3 };
        QTest::newRow("a part too large") << "65536.0" << false << QList<int> {};
        QTest::newRow("five parts") << "1.2.3.4.5" << false << QList<int> {};
        QTest::newRow("a trailing dot") << "1.2." << false << QList<int> {};
        QTest::newRow("not a number") << "1.x" << false << QList<int> {};
        QTest::newRow("empty") << "" << false << QList<int> {};
    }
    void versionNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QList<int>, parts);
        try {
            const std::array<std::uint16_t, 4> version = ParseVersionNumber(text.toStdString());
            // Reached when nothing was thrown, so a row that expects a refusal fails here. An
            // exception of another type is not caught below and fails the test as well.
            QVERIFY(valid);
            QCOMPARE(QList<int>(version.begin(), version.end()), parts);
        } catch (const std::invalid_argument&) {
            QVERIFY(!valid);
        }
    }

    void malformedBlock_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QByteArray>("text");

        const QByteArray fileVersion = "StringFileInfo\\040904E4\\FileVersion";
        const std::size_t company = NodeOffset(SampleBlock(), "CompanyName");
        const std::size_t version = NodeOffset(SampleBlock(), "FileVersion");
        const std::size_t versionValue = version + 32; // header, "FileVersion" and its zero, padding
        QTest::newRow("the root longer than the bytes")
            << Damaged(SampleBlock(), [](Bytes& b) { PutLe(b, 0, b.size() + 4, 2); }) << QByteArray("\\") << false
            << QByteArray();
        QTest::newRow("the root of length zero")
            << Damaged(SampleBlock(), [](Bytes& b) { PutLe(b, 0, 0, 2); }) << QByteArray("\\") << false << QByteArray();
        QTest::newRow("the root shorter than its header")
            << Damaged(SampleBlock(), [](Bytes& b) { PutLe(b, 0, 5, 2); }) << QByteArray("\\") << false << QByteArray();
        // A length of 0 would keep the walk at the same place for ever. CompanyName comes before
        // FileVersion, so ending the walk there means FileVersion is not found.
        QTest::newRow("a child of length zero ends the walk of its siblings")
            << Damaged(SampleBlock(), [&](Bytes& b) { PutLe(b, company, 0, 2); }) << fileVersion << false
            << QByteArray();
        QTest::newRow("a child reaching past its parent ends the walk")
            << Damaged(SampleBlock(), [&](Bytes& b) { PutLe(b, company, 0xFFF0, 2); }) << fileVersion << false
            << QByteArray();
        // 16 bytes hold the header and the five characters "FileV", so the key does not end within
        // the node.
        QTest::newRow("a key without its zero inside the node")
            << Damaged(SampleBlock(), [&](Bytes& b) { PutLe(b, version, 16, 2); }) << fileVersion << false
            << QByteArray();
        QTest::newRow("a value longer than its node is cut at the node's end") << Damaged(SampleBlock(), [&](Bytes& b) {
            PutLe(b, version + 2, 0xFFFF, 2);
            // The seven characters fill bytes 0 to 13, so the zero stood at 14. With it gone and a
            // claimed length of 65535, the node's end is what stops the text after "X".
            PutLe(b, versionValue + 14, 'X', 2); // in place of the value's zero
        }) << fileVersion << true << QByteArray("1.2.3.4X");
        QTest::newRow("an unpaired surrogate becomes U+FFFD")
            << Damaged(SampleBlock(), [&](Bytes& b) { PutLe(b, versionValue + 6, 0xD800, 2); }) << fileVersion << true
            << QByteArray("1.2\xEF\xBF\xBD"
                          "3.4");
    }
    void malformedBlock()
    {
        QFETCH(QByteArray, block);
        QFETCH(QByteArray, path);
        QFETCH(bool, found);
        QFETCH(QByteArray, text);

        const Bytes bytes = FromQt(block);
        const std::optional<VersionValue> value = FindVersionValue(bytes, path.toStdString());
        QCOMPARE(value.has_value(), found);
        if (found)
            QCOMPARE(QByteArray::fromStdString(VersionText(bytes, *value)), text);

        const Found queried = Query(bytes, path.constData());
        QCOMPARE(queried.found, found);
        if (found) {
            QVERIFY(queried.insideBuffer);
            QCOMPARE(queried.value, text + '\0');
        }
    }

    // Nesting as deep as 65535 bytes allow: neither the look-up nor the buffer's walk may run out of stack.
    void deepNesting()
    {
        // Each level takes 12 bytes: 6 of header, 4 for "a" and its zero, 2 of padding. 5000
        // levels come to 60000, which the root's 16-bit length can still state; beyond about 5460
        // levels it could not.
        const int depth = 5000;
        VersionNode node = TextVersionNode("v", "deep");
        for (int i = 0; i < depth; ++i) {
            std::vector<VersionNode> children;
            // The tree grows from the innermost node outwards. Moving keeps this linear; a copy
            // would repeat the whole tree built so far in each round.
            children.push_back(std::move(node));
            node = GroupVersionNode("a", std::move(children));
        }
        const Bytes block = SerializeVersionNode(node);
        std::string path;
        // Starts at 1 because the outermost "a" is the root, and a path does not name the root:
        // 4999 times "a", then "v".
        for (int i = 1; i < depth; ++i)
            path += "a\\";
        path += "v";
        QCOMPARE(Query(block, path.c_str()).value, Text("deep"));
        QVERIFY(!Query(block, (path + "\\v").c_str()).found);
    }

    void bufferWithoutVersionInformation()
    {
        const std::vector<char> zeros(VersionInfoBufferSize(SampleBlock().size()));
        void* value = nullptr;
        std::uint32_t length = 0;
        QCOMPARE(VerQueryValueA(zeros.data(), "\\", &value, &length), 0);
        QCOMPARE(VerQueryValueA(zeros.data(), "StringFileInfo\\040904E4\\FileVersion", &value, &length), 0);
    }

    void peFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("block");
        QTest::newRow("PE32") << ToQt(MakePeFixture(false, { SampleBlock() }).bytes) << ToQt(SampleBlock());
        QTest::newRow("PE32+") << ToQt(MakePeFixture(true, { SampleBlock() }).bytes) << ToQt(SampleBlock());
        QTest::newRow("of several languages, the first one listed")
            << ToQt(MakePeFixture(false, { OtherBlock(), SampleBlock() }).bytes) << ToQt(OtherBlock());
    }
    void peFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, block);
        const std::optional<Bytes> found = BlockOf(file);
        QVERIFY(found);
        QCOMPARE(ToQt(*found), block);
    }

    void damagedPe_data()
    {
        QTest::addColumn<QByteArray>("file");
        // Set in an entry's target, it marks a subdirectory; the other bits are an offset from the
        // start of the resource section. Alone it means the root directory, at offset 0.
        const std::uint32_t directoryFlag = 0x80000000;
        QTest::newRow("no MZ signature") << DamagedPe(false, [](PeFixture& f) { f.bytes[0] = 'X'; });
        QTest::newRow("the header offset past the end")
            << DamagedPe(false, [](PeFixture& f) { PutLe(f.bytes, 0x3C, f.bytes.size() - 2, 4); });
        QTest::newRow("no PE signature") << DamagedPe(false, [](PeFixture& f) { f.bytes[f.peHeader + 1] = 'X'; });
        QTest::newRow("an unknown optional header")
            << DamagedPe(true, [](PeFixture& f) { PutLe(f.bytes, f.optionalHeader, 0x107, 2); });
        // The count of data directories stands right before them. Entry 2 begins 16 bytes into the
        // list, so the 4-byte count is 20 bytes before it; a count of 2 covers entries 0 and 1.
        QTest::newRow("too few data directories for resources")
            << DamagedPe(false, [](PeFixture& f) { PutLe(f.bytes, f.resourceDirectoryEntry - 20, 2, 4); });
        QTest::newRow("resources outside every section")
            << DamagedPe(false, [](PeFixture& f) { PutLe(f.bytes, f.resourceDirectoryEntry, 0x9000, 4); });
        QTest::newRow("a section count beyond the file")
            << DamagedPe(true, [](PeFixture& f) { PutLe(f.bytes, f.peHeader + 6, 0xFFFF, 2); });
        QTest::newRow("the resource section's data past the end of the file") << DamagedPe(
            false, [](PeFixture& f) { PutLe(f.bytes, f.resourceSectionHeader + 20, f.bytes.size() - 0x100, 4); });
        QTest::newRow("the type entry loops back to the root")
            << DamagedPe(false, [&](PeFixture& f) { PutLe(f.bytes, f.typeEntry + 4, directoryFlag, 4); });
        QTest::newRow("the name entry loops back to its own directory") << DamagedPe(true, [&](PeFixture& f) {
            // A directory has a 16-byte header before its first entry, so nameEntry - 16 is where
            // the name directory starts. Targets count from the section's start, hence the
            // subtraction of resourceStart.
            PutLe(f.bytes, f.nameEntry + 4, directoryFlag | (f.nameEntry - 16 - f.resourceStart), 4);
        });
        QTest::newRow("the language entry leads to a directory")
            << DamagedPe(false, [&](PeFixture& f) { PutLe(f.bytes, f.languageEntry + 4, directoryFlag, 4); });
        QTest::newRow("a directory whose entries run past the section without a match")
            << DamagedPe(false, [](PeFixture& f) {
                   // Id 2 takes away the match on the real entry, so the search goes on. The count
                   // patched next is the last 2 bytes of the directory's header; 65535 entries of
                   // 8 bytes need about 512 KB, more than the section holds.
                   PutLe(f.bytes, f.nameEntry, 2, 4);
                   PutLe(f.bytes, f.nameEntry - 2, 0xFFFF, 2);
               });
        QTest::newRow("data longer than the section")
            << DamagedPe(false, [](PeFixture& f) { PutLe(f.bytes, f.dataEntry + 4, 0x10000, 4); });
        QTest::newRow("data of length zero")
            << DamagedPe(false, [](PeFixture& f) { PutLe(f.bytes, f.dataEntry + 4, 0, 4); });
        QTest::newRow("data outside every section")
            << DamagedPe(true, [](PeFixture& f) { PutLe(f.bytes, f.dataEntry, 0x50000, 4); });
        QTest::newRow("a block longer than its data")
            << DamagedPe(false, [](PeFixture& f) { PutLe(f.bytes, f.blockStart, SampleBlock().size() + 4, 2); });
        QTest::newRow("a block of length zero")
            << DamagedPe(false, [](PeFixture& f) { PutLe(f.bytes, f.blockStart, 0, 2); });
    }
    void damagedPe()
    {
        QFETCH(QByteArray, file);
        QVERIFY(!BlockOf(file));
    }

    void elfFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("64 bits, little-endian") << ToQt(MakeElfFixture(true, false, SampleBlock()).bytes);
        QTest::newRow("64 bits, big-endian") << ToQt(MakeElfFixture(true, true, SampleBlock()).bytes);
        QTest::newRow("32 bits, little-endian") << ToQt(MakeElfFixture(false, false, SampleBlock()).bytes);
        QTest::newRow("32 bits, big-endian") << ToQt(MakeElfFixture(false, true, SampleBlock()).bytes);
        // The decoy precedes the real section and holds OtherBlock, so matching by prefix would
        // return the wrong block and the comparison would show it.
        QTest::newRow("a section whose name only starts alike is passed over") << ToQt(
            MakeElfFixture(true, false, SampleBlock(), ".corvane_version", ".corvane_version.old", OtherBlock()).bytes);
    }
    void elfFile()
    {
        QFETCH(QByteArray, file);
        const std::optional<Bytes> found = BlockOf(file);
        QVERIFY(found);
        QCOMPARE(ToQt(*found), ToQt(SampleBlock()));
    }

    void damagedElf_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("no version section")
            << ToQt(MakeElfFixture(true, false, SampleBlock(), ".corvane_versio").bytes);
        QTest::newRow("an unknown class") << DamagedElf(false, [](ElfFixture& f) { f.bytes[4] = 3; });
        QTest::newRow("the section table past the end")
            << DamagedElf(false, [](ElfFixture& f) { f.Put(f.tableField, f.bytes.size() + 1, f.width); });
        // A 64-bit section header takes 64 bytes; with a step of 16 the fields of one entry would
        // be read from the next ones.
        QTest::newRow("a section header smaller than the format's")
            << DamagedElf(true, [](ElfFixture& f) { f.Put(f.entrySizeField, 16, 2); });
        QTest::newRow("a section count beyond the file")
            << DamagedElf(false, [](ElfFixture& f) { f.Put(f.entrySizeField + 2, 0xFF00, 2); });
        QTest::newRow("an extended section count beyond the file") << DamagedElf(true, [](ElfFixture& f) {
            f.Put(f.entrySizeField + 2, 0, 2);
            // An e_shnum of 0 means that sh_size of the first section header holds the count. 2^40
            // headers of 64 bytes need 2^46 bytes, which still fits 64 bits, so the product has to
            // be compared with the file's size.
            f.Put(f.table + f.offsetField + f.width, std::uint64_t { 1 } << 40, f.width);
        });
        QTest::newRow("the names' section index out of range")
            << DamagedElf(false, [](ElfFixture& f) { f.Put(f.entrySizeField + 4, 50, 2); });
        // The offset is 2^64 - 9, so adding a size of 9 or more wraps round to a small number; a
        // plain check of offset + size against the file's size would pass it.
        QTest::newRow("the names past the end of the file")
            << DamagedElf(true, [](ElfFixture& f) { f.Put(f.namesSection + f.offsetField, ~0ULL - 8, f.width); });
        QTest::newRow("the version section's data past the end of the file") << DamagedElf(
            false, [](ElfFixture& f) { f.Put(f.versionSection + f.offsetField, f.bytes.size() - 2, f.width); });
        QTest::newRow("the version section's size past the end of the file") << DamagedElf(true, [](ElfFixture& f) {
            // The low 32 bits of 2^33 are all 0, so a size cut down to 32 bits would look like an
            // empty section instead of one too large.
            f.Put(f.versionSection + f.offsetField + f.width, std::uint64_t { 1 } << 33, f.width);
        });
        QTest::newRow("the version section holds no data (NOBITS)")
            << DamagedElf(false, [](ElfFixture& f) { f.Put(f.versionSection + f.typeField, 8, 4); });
        // Written with PutLe, not f.Put, since the block keeps its little-endian order in ELF
        // files of either order.
        QTest::newRow("a block longer than its section")
            << DamagedElf(false, [](ElfFixture& f) { PutLe(f.bytes, f.blockStart, SampleBlock().size() + 2, 2); });
    }
    void damagedElf()
    {
        QFETCH(QByteArray, file);
        QVERIFY(!BlockOf(file));
    }

    // Every cut of a valid file either still holds the whole block or holds none; nothing outside is read.
    void truncatedFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("step");
        QTest::newRow("PE32") << ToQt(MakePeFixture(false, { SampleBlock() }).bytes) << 1;
        QTest::newRow("PE32+") << ToQt(MakePeFixture(true, { SampleBlock(), OtherBlock() }).bytes) << 1;
        QTest::newRow("ELF32, big-endian") << ToQt(MakeElfFixture(false, true, SampleBlock()).bytes) << 1;
        QTest::newRow("ELF64") << ToQt(MakeElfFixture(true, false, SampleBlock()).bytes) << 1;
        // A step of 97 keeps the number of reads low for a real program; being odd, it still
        // brings cuts at even and odd sizes alike.
        QFile executable(QStringLiteral(CORVANE_EXECUTABLE));
        QVERIFY(executable.open(QIODevice::ReadOnly));
        QTest::newRow("the program's executable") << executable.readAll() << 97;
    }
    void truncatedFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, step);
        const std::optional<Bytes> whole = BlockOf(file);
        QVERIFY(whole);
        for (qsizetype size = 0; size < file.size(); size += step) {
            const std::optional<Bytes> cut = BlockOf(file, size);
            // No block is an accepted result for a cut. In the PE32+ row a second language
            // follows, so falling back to it when the first is cut off would show up here.
            if (cut && *cut != *whole)
                QFAIL(qPrintable(QStringLiteral("a different block at size %1").arg(size)));
        }
    }

    void fileFunctions()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const std::string path = folder.filePath(QStringLiteral("fixture.exe")).toStdString();
        {
            const Bytes file = MakePeFixture(true, { SampleBlock() }).bytes;
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        }

        std::uint32_t handle = 7;
        const std::uint32_t size = GetFileVersionInfoSizeA(path.c_str(), &handle);
        QCOMPARE(handle, 0u);
        QVERIFY(size > SampleBlock().size());

        // Too small a buffer is left alone.
        std::vector<char> small(size - 1, '\x5A');
        // One byte short must fail as a whole: the pattern shows that no part was written.
        QCOMPARE(GetFileVersionInfoA(path.c_str(), 0, size - 1, small.data()), 0);
        QVERIFY(std::all_of(small.begin(), small.end(), [](char c) { return c == '\x5A'; }));

        std::vector<char> buffer(size);
        QVERIFY(GetFileVersionInfoA(path.c_str(), 0, size, buffer.data()) != 0);
        void* value = nullptr;
        std::uint32_t length = 0;
        QVERIFY(VerQueryValueA(buffer.data(), "\\StringFileInfo\\040904E4\\FileVersion", &value, &length) != 0);
        QCOMPARE(static_cast<const char*>(value), "1.2.3.4");

        const std::string missing = folder.filePath(QStringLiteral("missing.exe")).toStdString();
        QCOMPARE(GetFileVersionInfoSizeA(missing.c_str(), &handle), 0u);
        QCOMPARE(GetFileVersionInfoSizeA(folder.path().toStdString().c_str(), &handle), 0u);
        QCOMPARE(GetFileVersionInfoA(missing.c_str(), 0, size, buffer.data()), 0);
    }
};

// Runs without a GUI application. The include below is needed because a class with Q_OBJECT is
// defined in this .cpp, so the code that moc generates must be compiled along with it.
QTEST_GUILESS_MAIN(TestVersionInfo)
#include "test_versioninfo.moc"
