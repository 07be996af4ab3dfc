/*
 * Checks TRegIniFile::ReadString against a user.reg in a temporary Wine prefix: which key a
 * section leads to, when the default is returned and what the exceptions say. The object is opened
 * on a base key, and each read names a section below it and an ident inside that. The prefix is
 * set up before the object is constructed, because both tests depend on WINEPREFIX pointing at it.
 */
#include "platform/registry/Registry.h"

#include "WinePrefix.h"
#include "platform/core/Exceptions.h"

#include <QtTest>

class TestRegIniFile : public QObject {
    Q_OBJECT
private slots:
    void readString_data()
    {
        QTest::addColumn<QByteArray>("userReg"); // null: no file
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("ident");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        // The lines follow the Software\Medisoft header, so the values up to the next header
        // belong to that key and the last one to its subkey.
        const QByteArray reg = MedisoftUserReg(R"REG("Text"="value"
"Empty"=""
"Nul"="\0rest"
"NoData"=hex:
"NoText"=hex(1):
"Count"=dword:00000001
"Broken"=hex:0x
[Software\\Medisoft\\Sub]
"Text"="sub value")REG");

        QTest::newRow("a string") << reg << "Medisoft"
                                  << "Text"
                                  << "value" << QString();
        QTest::newRow("section and ident in another case") << reg << "MEDISOFT"
                                                           << "tEXT"
                                                           << "value" << QString();
        QTest::newRow("a section with a subkey path") << reg << "Medisoft\\sub"
                                                      << "Text"
                                                      << "sub value" << QString();
        // The value exists and is a string, so its empty text is returned instead of dflt.
        QTest::newRow("an empty string is no default") << reg << "Medisoft"
                                                       << "Empty"
                                                       << "" << QString();
        // The text is cut at the NUL, and what remains is an empty string that still counts as
        // present.
        QTest::newRow("a NUL first is no default") << reg << "Medisoft"
                                                   << "Nul"
                                                   << "" << QString();
        // With no bytes there is nothing of a wrong type, so even a binary value yields the
        // default and no exception.
        QTest::newRow("zero-length binary gives the default") << reg << "Medisoft"
                                                              << "NoData"
                                                              << "dflt" << QString();
        QTest::newRow("zero-length string type gives the default") << reg << "Medisoft"
                                                                   << "NoText"
                                                                   << "dflt" << QString();
        QTest::newRow("a missing value") << reg << "Medisoft"
                                         << "Missing"
                                         << "dflt" << QString();
        QTest::newRow("a missing section") << reg << "Other"
                                           << "Text"
                                           << "dflt" << QString();
        QTest::newRow("no registry file") << QByteArray() << "Medisoft"
                                          << "Text"
                                          << "dflt" << QString();
        // The file spells it Count. The lookup ignores case, but the message repeats the caller's
        // COUNT.
        QTest::newRow("the wrong type names the ident as given")
            << reg << "Medisoft"
            << "COUNT" << QString() << "Invalid data type for 'COUNT'";
        QTest::newRow("unreadable data names the ident as given")
            << reg << "Medisoft"
            << "Broken" << QString() << "Failed to get data for 'Broken'";
    }
    void readString()
    {
        QFETCH(QByteArray, userReg);
        QFETCH(QString, section);
        QFETCH(QString, ident);
        QFETCH(QString, text);
        QFETCH(QString, error);
        const WinePrefix prefix;
        // A null array writes no file at all, which differs from writing an empty one.
        if (!userReg.isNull())
            QVERIFY(prefix.writeUserReg(userReg));

        const TRegIniFile reg("Software");
        try {
            const std::string read = reg.ReadString(section.toStdString(), ident.toStdString(), "dflt");
            QCOMPARE(QString::fromStdString(read), text);
            // Reached only when nothing was thrown, so a row that expects an error fails here even
            // if the read returned an empty string.
            QVERIFY(error.isEmpty());
        } catch (const ERegistryException& e) {
            // In a row without an expected error the message is compared with an empty string, so
            // the failure shows it.
            QCOMPARE(QString::fromStdString(e.Message()), error);
        }
    }

    // The key named at construction is the one the sections are found under.
    void openedKey()
    {
        const WinePrefix prefix;
        QVERIFY(prefix.writeUserReg(MedisoftUserReg(R"REG("Text"="value")REG")));
        // An empty section reads from the opened key itself, whose name also matches without
        // regard to case.
        QCOMPARE(TRegIniFile("software\\medisoft").ReadString("", "Text", "dflt"), std::string("value"));
        // The name is taken from the root, not from Software, so this key does not exist.
        QCOMPARE(TRegIniFile("Medisoft").ReadString("", "Text", "dflt"), std::string("dflt"));
        // A missing base key gives the default; the section is not looked for elsewhere, though
        // Software\Medisoft holds Text.
        QCOMPARE(TRegIniFile("Missing").ReadString("Medisoft", "Text", "dflt"), std::string("dflt"));
    }
};

QTEST_GUILESS_MAIN(TestRegIniFile)
#include "test_reginifile.moc"
