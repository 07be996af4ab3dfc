/*
 * Checks the reader of Wine's registry text format. One data-driven test puts each row's value
 * text into a tiny hive and compares type and bytes, another looks keys up by UTF-8 path, and the
 * last parses every prefix of a sample file before inspecting the whole. A shared helper turns
 * text into a hive, null when the text is no registry.
 */
#include "platform/registry/RegistryFile.h"

#include <QtTest>

namespace {

// The hive must own copies of what it keeps: valueData passes a temporary and reads the hive after
// that text is gone.
std::unique_ptr<TRegistryHive> Parse(const QByteArray& text)
{
    return ParseRegistryText(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

QByteArray Bytes(const std::vector<std::uint8_t>& data)
{
    return QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
}

} // namespace

class TestRegistryFile : public QObject {
    Q_OBJECT
private slots:
    void valueData_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<uint>("type");
        QTest::addColumn<QByteArray>("bytes");
        // The length is given because the constructor would otherwise stop at the first NUL. Two
        // characters plus the terminator are three UTF-16 units, so 6 bytes.
        QTest::newRow("a string carries its NUL")
            << QByteArray(R"("ab")") << uint(REG_SZ) << QByteArray("a\0b\0\0\0", 6);
        QTest::newRow("an expandable string")
            << QByteArray(R"(str(2):"a")") << uint(REG_EXPAND_SZ) << QByteArray("a\0\0\0", 4);
        // The escapes give a, NUL, b, NUL, and the usual terminator follows: five units, 10 bytes.
        QTest::newRow("a multi-string keeps its NULs")
            << QByteArray(R"(str(7):"a\0b\0")") << uint(REG_MULTI_SZ) << QByteArray("a\0\0\0b\0\0\0\0\0", 10);
        QTest::newRow("a dword, little-endian")
            << QByteArray("dword:0102030a") << uint(REG_DWORD) << QByteArray("\x0a\x03\x02\x01", 4);
        QTest::newRow("a dword of one digit")
            << QByteArray("dword:f") << uint(REG_DWORD) << QByteArray("\x0f\0\0\0", 4);
        QTest::newRow("a binary of one-digit bytes, blanks between")
            << QByteArray("hex:1, ff ,0") << uint(REG_BINARY) << QByteArray("\x01\xff\x00", 3);
        QTest::newRow("a type in hex") << QByteArray("hex(a):01") << uint(10) << QByteArray("\x01", 1);
        QTest::newRow("the largest type") << QByteArray("hex(ffffffff):") << uint(0xffffffff) << QByteArray();
        QTest::newRow("an escaped code unit above 0xff")
            << QByteArray(R"("\x20ac")") << uint(REG_SZ) << QByteArray("\xac\x20\0\0", 4);
    }
    void valueData()
    {
        QFETCH(QByteArray, data);
        QFETCH(uint, type);
        QFETCH(QByteArray, bytes);
        const auto hive = Parse("WINE REGISTRY Version 2\n[K]\n\"v\"=" + data + "\n");
        QVERIFY(hive);
        const TRegValue* value = hive->FindKey("K") ? hive->FindKey("K")->FindValue("v") : nullptr;
        QVERIFY(value);
        QVERIFY(value->Readable);
        QCOMPARE(value->Type, std::uint32_t(type));
        QCOMPARE(Bytes(value->Data), bytes);
    }

    void keyPaths_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("found");
        QTest::newRow("the key written") << QByteArray("Software\\Caf\xc3\xa9\\\xd0\x94\xd0\xb0") << true;
        QTest::newRow("its parent, which has no section") << QByteArray("Software") << true;
        // The key written is Software\Café\Да; here é becomes É, Д becomes д and а becomes А, so
        // folding ASCII alone would miss it.
        QTest::newRow("letters outside ASCII in another case")
            << QByteArray("SOFTWARE\\CAF\xc3\x89\\\xd0\xb4\xd0\x90") << true;
        QTest::newRow("empty parts are skipped") << QByteArray("\\Software\\\\caf\xc3\xa9\\") << true;
        QTest::newRow("a child that was never written") << QByteArray("Software\\Caf\xc3\xa9\\X") << false;
        QTest::newRow("a prefix of a name") << QByteArray("Soft") << false;
    }
    void keyPaths()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, found);
        // Past the C++ escapes the section reads [Software\\Caf\xe9\\\x414\x430]: a doubled
        // backslash separates keys, \x gives a code unit in hex.
        const auto hive = Parse("WINE REGISTRY Version 2\n[Software\\\\Caf\\xe9\\\\\\x414\\x430]\n");
        QVERIFY(hive);
        QCOMPARE(hive->FindKey(path.toStdString()) != nullptr, found);
    }

    // Every cut of a file is read without fault; only a cut inside the header line is no registry.
    void truncatedFiles()
    {
        const QByteArray header = "WINE REGISTRY Version 2";
        // Mixes CRLF and LF, an escaped bracket, an octal escape, an \x without digits, an escaped
        // quote and continued hex lines, so that cuts fall inside each.
        const QByteArray text = header
            + "\r\n[Software\\\\Medisoft\\\\A\\]] 1700000000\n#time=1d9b2c3a4e5f600\n"
              "\"Root Data Path\"=str(2):\"c:\\\\caf\\xe9\\0\\777\\x\\\"\"\n"
              "\"Bin\"=hex(7):61,00,\\\n  62,00,\\\r\n  00,00\n@=dword:0000000a\n";
        for (qsizetype size = 0; size <= text.size(); ++size) {
            const auto hive = Parse(text.left(size));
            // The header has 23 characters: cuts of 0 to 22 give null, 23 and up a hive, even with
            // no line end.
            QCOMPARE(hive != nullptr, size >= header.size());
        }
        const auto whole = Parse(text);
        const TRegistryKey* key = whole->FindKey("Software\\Medisoft\\A]");
        QVERIFY(key);
        QCOMPARE(key->ValueCount(), std::size_t(3));
        QCOMPARE(Bytes(key->FindValue("Bin")->Data), QByteArray("a\0b\0\0\0", 6));
        // The name is found in another case, and the text stops at the embedded \0, which drops
        // the odd escapes after it.
        QCOMPARE(RegValueText(*key->FindValue("root data path")), std::string("c:\\caf\xc3\xa9"));
    }
};

QTEST_GUILESS_MAIN(TestRegistryFile)
#include "test_registryfile.moc"
