/*
 * Runs GetFileVersionStrings on small files in a temporary folder and compares the two texts it
 * changes by reference. Table 040904E4 supplies the values, version information without that table
 * leaves the caller's texts as they were, and a file without version information empties both.
 * Each _data method builds its rows first, then the test of the same name runs once per row.
 * Blocks are wrapped in a PE or ELF file, which Write stores so that the function gets a path.
 */
#include "repair/FileUtils.h"
#include "tests/version/VersionFixtures.h"
#include "tools/versionblock/VersionBlockWriter.h"

#include <QtTest>

namespace {

using Strings = std::vector<std::pair<std::string, std::string>>;

QByteArray ToQt(const Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The resource language is 0x0409 whatever table the block holds, so a row with table 040704E4
// tests the choice of string table, not the choice of resource.
QByteArray InPe(const Bytes& block)
{
    return ToQt(MakePeFixture(false, { block }).bytes);
}

QByteArray TableInPe(const std::string& translation, const Strings& strings)
{
    return InPe(MakeStringTableBlock(translation, strings));
}

// Takes a tree built by hand, for shapes that MakeStringTableBlock has no arguments for: several
// tables, none, or a string without a value.
QByteArray BlockInPe(const VersionNode& root)
{
    return InPe(SerializeVersionNode(root));
}

// A version block whose StringFileInfo holds `tables`.
VersionNode WithTables(std::vector<VersionNode> tables)
{
    VersionNode root = BinaryVersionNode("VS_VERSION_INFO", {});
    root.children.push_back(GroupVersionNode("StringFileInfo", std::move(tables)));
    return root;
}

} // namespace

class TestFileUtils : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before the data methods; if it fails, no test runs, so Write can rely on
    // the folder.
    void initTestCase() { QVERIFY(folder_.isValid()); }

    // fileIn and productIn are what the caller's variables hold before the call, fileOut and
    // productOut what they must hold after it. Inputs such as "old" or "mine" tell a text left
    // alone from one that was emptied.
    void versionStrings_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("fileIn");
        QTest::addColumn<QString>("productIn");
        QTest::addColumn<QString>("fileOut");
        QTest::addColumn<QString>("productOut");

        QTest::newRow("both values of table 040904E4; the other names change nothing") << TableInPe("040904E4",
            { { "CompanyName", "c" }, { "FileDescription", "d" }, { "FileVersion", "2.5.0.1" }, { "InternalName", "i" },
                { "LegalCopyright", "l" }, { "LegalTradeMarks", "t" }, { "OriginalFileName", "o" },
                { "ProductName", "n" }, { "ProductVersion", "2.5" }, { "Comments", "m" } })
                                                                                       << "old"
                                                                                       << "old"
                                                                                       << "2.5.0.1"
                                                                                       << "2.5";
        QTest::newRow("another language only: empty texts stay empty")
            << TableInPe("040704E4", { { "FileVersion", "1.0" }, { "ProductVersion", "1.0" } }) << ""
            << ""
            << ""
            << "";
        // Code page 04B0 instead of 04E4 is enough for a mismatch: the language alone does not
        // select a table.
        QTest::newRow("another code page only: the texts passed in stay")
            << TableInPe("040904B0", { { "FileVersion", "1.0" }, { "ProductVersion", "1.0" } }) << "mine"
            << "yours"
            << "mine"
            << "yours";
        QTest::newRow("FileVersion without ProductVersion") << TableInPe("040904E4", { { "FileVersion", "3.0" } }) << ""
                                                            << "as passed"
                                                            << "3.0"
                                                            << "as passed";
        QTest::newRow("an empty FileVersion overwrites the text passed in")
            << TableInPe("040904E4", { { "FileVersion", "" }, { "ProductVersion", "4.0" } }) << "old"
            << "old"
            << ""
            << "4.0";
        // Built field by field so that the node has no value characters at all. The name still
        // counts as present, so "old" is replaced, while the absent ProductVersion keeps its text.
        QTest::newRow("a FileVersion without any value reads as empty") << BlockInPe(
            WithTables({ GroupVersionNode("040904E4", { VersionNode { "FileVersion", true, {}, 0, {} } }) }))
                                                                        << "old"
                                                                        << "old"
                                                                        << ""
                                                                        << "old";
        // The explicit length 8 (three characters, the zero, four characters) keeps "beta" in the
        // std::string; without it the constructor would stop at the zero and the row would test
        // nothing.
        QTest::newRow("a zero inside a value ends it")
            << TableInPe("040904E4", { { "FileVersion", std::string("1.0\0beta", 8) } }) << ""
            << ""
            << "1.0"
            << "";
        QTest::newRow("table and names in another case")
            << TableInPe("040904e4", { { "fileversion", "5.0" }, { "PRODUCTVERSION", "5.1" } }) << ""
            << ""
            << "5.0"
            << "5.1";
        // The test decodes the result with fromStdString, which expects UTF-8, so text returned in
        // the Windows code page would fail here.
        QTest::newRow("text beyond ASCII arrives as UTF-8")
            << TableInPe("040904E4", { { "ProductVersion", "6.0 \xE2\x80\x93 Grüße" } }) << ""
            << ""
            << "" << QStringLiteral(u"6.0 – Grüße");
        // The table that does not match comes first and has its own FileVersion, so taking the
        // first table found would give "de".
        QTest::newRow("the table for 040904E4 after another one")
            << BlockInPe(WithTables({ GroupVersionNode("040704E4", { TextVersionNode("FileVersion", "de") }),
                   GroupVersionNode("040904E4", { TextVersionNode("FileVersion", "en") }) }))
            << ""
            << ""
            << "en"
            << "";
        // The block exists but has no StringFileInfo, which counts as a missing table: the texts
        // stay, while noVersionInformation covers files where they are emptied.
        QTest::newRow("version information without string tables")
            << BlockInPe(BinaryVersionNode("VS_VERSION_INFO", {})) << "mine"
            << "yours"
            << "mine"
            << "yours";
    }
    void versionStrings()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, fileIn);
        QFETCH(QString, productIn);
        QFETCH(QString, fileOut);
        QFETCH(QString, productOut);

        std::string fileVersion = fileIn.toStdString();
        std::string productVersion = productIn.toStdString();
        GetFileVersionStrings(Write(file).toStdString(), fileVersion, productVersion);
        QCOMPARE(QString::fromStdString(fileVersion), fileOut);
        QCOMPARE(QString::fromStdString(productVersion), productOut);
    }

    void fileKinds_data()
    {
        QTest::addColumn<QByteArray>("file");
        const Bytes block
            = MakeStringTableBlock("040904E4", { { "FileVersion", "7.1" }, { "ProductVersion", "7.1 beta" } });
        QTest::newRow("PE32") << ToQt(MakePeFixture(false, { block }).bytes);
        QTest::newRow("PE32+") << ToQt(MakePeFixture(true, { block }).bytes);
        QTest::newRow("ELF32") << ToQt(MakeElfFixture(false, false, block).bytes);
        QTest::newRow("ELF64, big-endian") << ToQt(MakeElfFixture(true, true, block).bytes);
    }
    void fileKinds()
    {
        QFETCH(QByteArray, file);
        std::string fileVersion;
        std::string productVersion;
        GetFileVersionStrings(Write(file).toStdString(), fileVersion, productVersion);
        QCOMPARE(fileVersion, "7.1");
        QCOMPARE(productVersion, "7.1 beta");
    }

    // No version information: both texts passed in are emptied.
    void noVersionInformation_data()
    {
        QTest::addColumn<QString>("path");
        const Bytes block = MakeStringTableBlock("040904E4", { { "FileVersion", "1.0" }, { "ProductVersion", "1.0" } });
        PeFixture loop = MakePeFixture(false, { block });
        // The entry's target sits 4 bytes in. Its high bit means a subdirectory and the remaining
        // offset 0 is the root itself, so the walk from type to name comes back to where it began.
        PutLe(loop.bytes, loop.typeEntry + 4, 0x80000000, 4);
        PeFixture pastEnd = MakePeFixture(true, { block });
        PutLe(pastEnd.bytes, pastEnd.dataEntry + 4, 0x7FFFFFFF, 4);
        const Bytes cut(pastEnd.bytes.begin(), pastEnd.bytes.begin() + static_cast<std::ptrdiff_t>(pastEnd.blockStart));

        QTest::newRow("a text file") << Write("FileVersion 1.0.0.0\r\nProductVersion 1.0.0.0\r\n");
        QTest::newRow("an empty file") << Write(QByteArray());
        QTest::newRow("a missing file") << folder_.filePath(QStringLiteral("missing.exe"));
        QTest::newRow("a folder") << folder_.path();
        QTest::newRow("a PE whose resource directory loops") << Write(ToQt(loop.bytes));
        QTest::newRow("a PE whose version data reaches past the end") << Write(ToQt(pastEnd.bytes));
        QTest::newRow("a PE cut before its version block") << Write(ToQt(cut));
        QTest::newRow("an ELF without the version section")
            << Write(ToQt(MakeElfFixture(true, false, block, ".rodata").bytes));
    }
    void noVersionInformation()
    {
        QFETCH(QString, path);
        std::string fileVersion = "old file version";
        std::string productVersion = "old product version";
        GetFileVersionStrings(path.toStdString(), fileVersion, productVersion);
        QCOMPARE(fileVersion, "");
        QCOMPARE(productVersion, "");
    }

    void ownExecutable()
    {
        std::string fileVersion;
        std::string productVersion = "before";
        GetFileVersionStrings(CORVANE_EXECUTABLE, fileVersion, productVersion);
        QCOMPARE(fileVersion, "1.0.0.0");
        QCOMPARE(productVersion, "1.0.0.0");
    }

private:
    // Writes `contents` to a new file in the test's folder and returns its path.
    QString Write(const QByteArray& contents)
    {
        // Counting up gives each call a path of its own, which matters since a data method writes
        // several files before its first row runs.
        const QString path = folder_.filePath(QStringLiteral("file%1").arg(++files_));
        QFile file(path);
        // Stops the whole run: QVERIFY returns without a value and so cannot be used in a method
        // that returns a QString. A short write counts as a failure too.
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
            qFatal("cannot write %s", qPrintable(path));
        // The QFile closes as it goes out of scope, so the contents are written out before the
        // caller opens the path.
        return path;
    }

    QTemporaryDir folder_;
    int files_ = 0;
};

QTEST_GUILESS_MAIN(TestFileUtils)
#include "test_fileutils.moc"
