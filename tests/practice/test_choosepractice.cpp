// ChoosePractice: what it returns by the way the dialog is closed, what the list shows, the values it hands
// back, and its errors while the dialog is up and before it appears.

#include "ChooserFixture.h"

#include <algorithm>

namespace {

// Expected both when the registry value is empty and when it is missing.
const QString kNoConnectString = QStringLiteral("Must specify connection string before getting a server connection.");

// The ways a test can end the dialog. Only closing() handles all of them; the other tests branch
// on one or two and treat any other value as the remaining case, so a new row there must use a
// value that its test tells apart.
enum class Way { OkButton, DoubleClickRow, SecondButton, CloseBox, EnterOnOk, SpaceOnSecond };

// A one-row practice list whose two columns are these SQL expressions.
QString OneRowList(const QString& name, const QString& path)
{
    // The arguments are pasted in as SQL, so a caller writes the quotes itself: 'Tutor', NULL or
    // X'FFFE4E'. Passing both to a single arg() call replaces the markers in one pass, so a "%2"
    // inside the name would stay as it is.
    return QStringLiteral(R"(CREATE TABLE MWDBLIST ("Dataset Name" VARCHAR(40), "Data Path" VARCHAR(128));
INSERT INTO MWDBLIST VALUES (%1, %2);)")
        .arg(name, path);
}

} // namespace

// Lets QVariant carry a Way, which addColumn<Way> and QFETCH need. It has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Way)

class TestChoosePractice : public ChooserTest {
    Q_OBJECT
private slots:
    // `moves` counts presses of the Down key from row 0, so a row that picks something has
    // `picked` equal to `moves`. QtTest runs the fixture's init() and cleanup() around every data
    // row, so no row sees the chooser of another.
    void closing_data()
    {
        QTest::addColumn<bool>("exitMode");
        QTest::addColumn<int>("moves");
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("picked"); // the row whose values come back; -1: two empty strings

        // Row 1 is "c:\medidata\clean", in lower case and without a closing backslash: the path
        // must come back without being tidied up.
        QTest::newRow("Ok returns the current row as stored") << true << 1 << Way::OkButton << "&Exit" << 1;
        QTest::newRow("Ok on the first row, whose path is blank") << true << 0 << Way::OkButton << "&Exit" << 0;
        QTest::newRow("Ok with the Cancel caption") << false << 3 << Way::OkButton << "&Cancel" << 3;
        QTest::newRow("a double click on the current row") << true << 2 << Way::DoubleClickRow << "&Exit" << 2;
        QTest::newRow("Enter on the focused Ok button") << true << 3 << Way::EnterOnOk << "&Exit" << 3;
        QTest::newRow("Exit returns nothing") << true << 2 << Way::SecondButton << "&Exit" << -1;
        QTest::newRow("Cancel returns nothing") << false << 2 << Way::SecondButton << "&Cancel" << -1;
        QTest::newRow("Space on the focused Exit button") << true << 1 << Way::SpaceOnSecond << "&Exit" << -1;
        QTest::newRow("the close box at the first showing") << true << 2 << Way::CloseBox << "&Exit" << -1;
        QTest::newRow("the close box in Cancel mode") << false << 1 << Way::CloseBox << "&Cancel" << -1;
    }
    void closing()
    {
        QFETCH(bool, exitMode);
        QFETCH(int, moves);
        QFETCH(Way, way);
        QFETCH(QString, caption);
        QFETCH(int, picked);
        TfrmChoosePractice& f = form();
        QString shownCaption;

        // The lambda only acts and records; the checks follow after the call. A failing QVERIFY
        // inside it would return from the lambda alone and leave the dialog up.
        const Outcome outcome = Choose(f, exitMode, [&] {
            shownCaption = f.Button2->text();
            MoveDown(f.DBGrid1, moves);
            switch (way) {
            case Way::OkButton:
                QTest::mouseClick(f.Button1, Qt::LeftButton);
                break;
            case Way::DoubleClickRow:
                // visualRect gives viewport coordinates, so the clicks go to the viewport and not
                // to the grid itself. They land on the current row, so the plain click that
                // DoubleClick sends first does not change the selection.
                DoubleClick(f.DBGrid1->viewport(), f.DBGrid1->visualRect(f.DBGrid1->currentIndex()).center());
                break;
            case Way::SecondButton:
                QTest::mouseClick(f.Button2, Qt::LeftButton);
                break;
            case Way::CloseBox:
                PressCloseBox(&f);
                break;
            case Way::EnterOnOk:
                f.Button1->setFocus();
                QTest::keyClick(f.Button1, Qt::Key_Return);
                break;
            case Way::SpaceOnSecond:
                f.Button2->setFocus();
                QTest::keyClick(f.Button2, Qt::Key_Space);
                break;
            }
        });

        // These two come first because a failed check ends the test: a dialog that never came up,
        // or had to be timed out, is then reported as such and not as a wrong name.
        QVERIFY(outcome.shown);
        QVERIFY(!outcome.timedOut);
        QCOMPARE(outcome.error, QString());
        QCOMPARE(shownCaption, caption);
        // Outcome starts with "<unassigned>", so an empty text here shows that the call did assign
        // the parameter, and assigned nothing picked.
        QCOMPARE(outcome.name, picked < 0 ? QString() : kSampleNames.at(picked));
        QCOMPARE(outcome.path, picked < 0 ? QString() : kSamplePaths.at(picked));
        QVERIFY(outcome.closedAfter);
        QVERIFY(!f.isVisible());
        QVERIFY(answers().Boxes().isEmpty());
    }

    // Access keys need the dialog to be the active window, as it is for the user.
    void accessKeys_data()
    {
        QTest::addColumn<bool>("exitMode");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("picked");
        // The test moves down twice before the key, so a pick is row 2, "Moved Practice".
        QTest::newRow("Alt+O presses Ok") << true << int(Qt::Key_O) << 2;
        // The letter follows the second button's caption: "&Exit" when exitMode is true, "&Cancel"
        // when it is false.
        QTest::newRow("Alt+E presses Exit") << true << int(Qt::Key_E) << -1;
        QTest::newRow("Alt+C presses Cancel") << false << int(Qt::Key_C) << -1;
    }
    void accessKeys()
    {
        QFETCH(bool, exitMode);
        QFETCH(int, key);
        QFETCH(int, picked);
        TfrmChoosePractice& f = form();
        bool active = false;

        const Outcome outcome = Choose(f, exitMode, [&] {
            active = QTest::qWaitForWindowActive(&f);
            MoveDown(f.DBGrid1, 2);
            // The key goes to the grid, where the user's focus is, so it reaches the button only
            // as an access key.
            QTest::keyClick(f.DBGrid1, Qt::Key(key), Qt::AltModifier);
        });

        QVERIFY(active);
        QVERIFY(!outcome.timedOut);
        QCOMPARE(outcome.name, picked < 0 ? QString() : kSampleNames.at(picked));
        QCOMPARE(outcome.path, picked < 0 ? QString() : kSamplePaths.at(picked));
    }

    // The close box leaves the fields as an earlier showing left them; the second button always empties them.
    void secondShowing_data()
    {
        QTest::addColumn<Way>("way");
        QTest::addColumn<int>("picked");
        QTest::newRow("the close box returns the earlier pick") << Way::CloseBox << 3;
        QTest::newRow("Exit returns nothing after an earlier pick") << Way::SecondButton << -1;
        QTest::newRow("Ok picks the first row again") << Way::OkButton << 0;
    }
    void secondShowing()
    {
        QFETCH(Way, way);
        QFETCH(int, picked);
        TfrmChoosePractice& f = form();
        // The first showing picks row 3 and so fills the form's fields. The second call must use
        // the same form, since a new one would have nothing to remember.
        const Outcome first = Choose(f, true, [&] {
            MoveDown(f.DBGrid1, 3);
            f.Button1->click();
        });
        QCOMPARE(first.name, kSampleNames.at(3));

        int currentRow = -1;
        // This call gets a fresh Outcome, so an earlier pick that comes back can only have come
        // from the form, not from the variables of the first call.
        const Outcome second = Choose(f, false, [&] {
            currentRow = f.DBGrid1->currentIndex().row();
            if (way == Way::CloseBox)
                PressCloseBox(&f);
            else
                (way == Way::OkButton ? f.Button1 : f.Button2)->click();
        });

        QVERIFY(second.shown);
        // The cursor was on row 3 when the first showing ended; a new showing starts at the top
        // again, which is why Ok then returns row 0.
        QCOMPARE(currentRow, 0);
        QCOMPARE(second.name, picked < 0 ? QString() : kSampleNames.at(picked));
        QCOMPARE(second.path, picked < 0 ? QString() : kSamplePaths.at(picked));
        QVERIFY(second.closedAfter);
    }

    void listAsShown_data()
    {
        QTest::addColumn<QString>("label"); // written by the caller before the call; null: nothing written
        QTest::addColumn<QString>("shownLabel");
        QTest::newRow("the caller's text") << "1.0.0.0"
                                           << "1.0.0.0";
        QTest::newRow("a long text from the caller") << "Version 10.20.300.4000 (build)"
                                                     << "Version 10.20.300.4000 (build)";
        // With no text from the caller the label shows "__".
        QTest::newRow("nothing written") << QString() << "__";
    }
    void listAsShown()
    {
        QFETCH(QString, label);
        QFETCH(QString, shownLabel);
        TfrmChoosePractice& f = form();
        // A null string means that the caller leaves the label alone; an empty but non-null one
        // would still be written.
        if (!label.isNull())
            f.Label1->setText(label);
        QStringList names, paths, titles;
        int currentRow = -1, recNo = -1;
        bool connected = false, open = false, gridFocused = false;
        QString labelText;
        QSize labelSize, labelHint;

        // Everything about the open list is read here, while the dialog is up, because the call
        // closes the table and the connection before it returns.
        const Outcome outcome = Choose(f, true, [&] {
            names = ColumnTexts(f.DBGrid1, 0);
            paths = ColumnTexts(f.DBGrid1, 1);
            for (int column = 0; column < f.DBGrid1->model()->columnCount(); ++column)
                titles << f.DBGrid1->model()->headerData(column, Qt::Horizontal).toString();
            currentRow = f.DBGrid1->currentIndex().row();
            recNo = f.MWDBLIST->RecNo();
            connected = f.AdsConnectionRootDataPath->IsConnected();
            open = f.MWDBLIST->Active();
            // focusWidget() gives the child that has or would get the focus, so this holds even
            // when the window system has not made the dialog active.
            gridFocused = f.focusWidget() == f.DBGrid1;
            labelText = f.Label1->text();
            labelSize = f.Label1->size();
            labelHint = f.Label1->sizeHint();
            f.Button2->click();
        });

        QVERIFY(outcome.shown);
        QCOMPARE(names, kSampleNames);
        QCOMPARE(paths, kSamplePaths);
        QCOMPARE(titles,
            QStringList({ QStringLiteral("Dataset Name"), QStringLiteral("Data Path"),
                QStringLiteral("Program Version"), QStringLiteral("Data Version"), QStringLiteral("Last Accessed") }));
        QCOMPARE(currentRow, 0);
        // RecNo counts from 1 and grid rows from 0, so both checks name the same first record.
        QCOMPARE(recNo, 1);
        QVERIFY(connected);
        QVERIFY(open);
        QVERIFY(gridFocused);
        QCOMPARE(labelText, shownLabel);
        // The label must have grown to its text; the long text in the second data row would be cut
        // off in a label of fixed size.
        QCOMPARE(labelSize, labelHint);
        QVERIFY(outcome.closedAfter);
        // The connection keeps its path after it is disconnected, in upper case and with a closing
        // backslash.
        QCOMPARE(f.AdsConnectionRootDataPath->ConnectPath(), QStringLiteral("C:\\MEDIDATA\\"));
        QCOMPARE(f.Label1->text(), shownLabel);
    }

    void emptyList_data()
    {
        QTest::addColumn<Way>("way");
        QTest::newRow("Ok") << Way::OkButton;
        QTest::newRow("a double click in the empty grid") << Way::DoubleClickRow;
    }
    void emptyList()
    {
        QFETCH(Way, way);
        // Replaces the sample prefix that init() set, so it must be made before Choose and live
        // until the call is over. The table has its columns but no rows.
        PracticeRoot root(
            QStringLiteral(R"(CREATE TABLE MWDBLIST ("Dataset Name" VARCHAR(40), "Data Path" VARCHAR(128));)"));
        TfrmChoosePractice& f = form();
        int rows = -1, columns = -1;

        const Outcome outcome = Choose(f, true, [&] {
            rows = f.DBGrid1->model()->rowCount();
            columns = f.DBGrid1->model()->columnCount();
            if (way == Way::OkButton)
                f.Button1->click();
            else
                DoubleClick(f.DBGrid1->viewport(), QPoint(20, 20));
        });

        QVERIFY(outcome.shown);
        QVERIFY(!outcome.timedOut);
        QCOMPARE(rows, 0);
        QCOMPARE(columns, 2);
        QCOMPARE(outcome.error, QString());
        // A pick with no record to pick ends the dialog like Exit does: two empty strings, no
        // error and no message box.
        QCOMPARE(outcome.name, QString());
        QCOMPARE(outcome.path, QString());
        QVERIFY(answers().Texts().isEmpty());
        QVERIFY(outcome.closedAfter);
    }

    // Values the list may hold: shown in the grid as they come back, blanks trimmed only at the end.
    void valuesAsStored_data()
    {
        QTest::addColumn<QString>("nameSql");
        QTest::addColumn<QString>("pathSql");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::newRow("trailing blanks are dropped") << "'Tutor Practice   '"
                                                     << "'C:\\MediData\\TUTOR\\   '"
                                                     << "Tutor Practice"
                                                     << "C:\\MediData\\TUTOR\\";
        QTest::newRow("leading blanks are kept") << "'  Tutor Practice'"
                                                 << "'  C:\\Tutor'"
                                                 << "  Tutor Practice"
                                                 << "  C:\\Tutor";
        QTest::newRow("a path of blanks only") << "'Blank'"
                                               << "'    '"
                                               << "Blank"
                                               << "";
        // NULL comes back as an empty text, so a caller cannot tell it from a blank value.
        QTest::newRow("NULL in both") << "NULL"
                                      << "NULL"
                                      << ""
                                      << "";
        // Far longer than the VARCHAR(40) and VARCHAR(128) that OneRowList declares, yet expected
        // back uncut; the path is 3003 characters.
        const QString longName(2000, QLatin1Char('N'));
        const QString longPath = QStringLiteral("C:\\") + QString(3000, QLatin1Char('p'));
        QTest::newRow("very long values") << "'" + longName + "'"
                                          << "'" + longPath + "'" << longName << longPath;
        // FE occurs nowhere in UTF-8, and C3 at the end lacks the byte that must follow it, so the
        // bytes are read one by one: 41 FE 42 C3 gives four characters. In the path, 80 becomes
        // the euro sign, which tells Windows-1252 from Latin-1.
        QTest::newRow("bytes that are not UTF-8") << "CAST(X'41FE42C3' AS TEXT)"
                                                  << "CAST(X'433A5CFF80' AS TEXT)"
                                                  << QStringLiteral(u"A\u00FEB\u00C3") // read as Windows-1252
                                                  << QStringLiteral(u"C:\\\u00FF\u20AC");
        // The leading FF FE is expected as two ordinary characters, not dropped as a byte order
        // mark.
        QTest::newRow("bytes that are not UTF-8, stored as a blob")
            << "X'FFFE4E'"
            << "X'433AC0'" << QStringLiteral(u"\u00FF\u00FEN") << QStringLiteral(u"C:\u00C0");
    }
    void valuesAsStored()
    {
        QFETCH(QString, nameSql);
        QFETCH(QString, pathSql);
        QFETCH(QString, name);
        QFETCH(QString, path);
        PracticeRoot root(OneRowList(nameSql, pathSql));
        TfrmChoosePractice& f = form();
        QString shownName, shownPath;
        int widestColumn = 0, gridWidth = 0;

        const Outcome outcome = Choose(f, true, [&] {
            shownName = CellText(f.DBGrid1, 0, 0);
            shownPath = CellText(f.DBGrid1, 0, 1);
            widestColumn = std::max(f.DBGrid1->columnWidth(0), f.DBGrid1->columnWidth(1));
            gridWidth = f.DBGrid1->viewport()->width();
            f.Button1->click();
        });

        QVERIFY(outcome.shown);
        QCOMPARE(outcome.error, QString());
        QCOMPARE(outcome.name, name);
        QCOMPARE(outcome.path, path);
        // The grid and the out-parameters must agree, so the same expected text is used for both.
        QCOMPARE(shownName, name);
        QCOMPARE(shownPath, path);
        // A long value does not push the other column out of sight.
        QVERIFY(widestColumn <= gridWidth);
        QVERIFY(outcome.closedAfter);
    }

    // A pick that fails shows the error and keeps the dialog up for another try.
    void errorWhileShown_data()
    {
        QTest::addColumn<Way>("pick");
        QTest::addColumn<Way>("leave");
        QTest::newRow("Ok, then Exit") << Way::OkButton << Way::SecondButton;
        QTest::newRow("a double click, then the close box") << Way::DoubleClickRow << Way::CloseBox;
    }
    void errorWhileShown()
    {
        QFETCH(Way, pick);
        QFETCH(Way, leave);
        // The table has a row but no "Data Path" column. The list therefore opens and the dialog
        // appears, and only the pick, which needs that field, fails.
        PracticeRoot root(QStringLiteral(R"(CREATE TABLE MWDBLIST ("Dataset Name" VARCHAR(40), "Program Version" TEXT);
INSERT INTO MWDBLIST VALUES ('Tutor Practice', '8.0');)"));
        TfrmChoosePractice& f = form();
        QStringList boxTexts;
        QList<TBoxKind> boxKinds;
        bool openAfterError = false;
        QString captionAfterError;

        const Outcome outcome = Choose(f, true, [&] {
            if (pick == Way::OkButton)
                f.Button1->click();
            else
                DoubleClick(f.DBGrid1->viewport(), f.DBGrid1->visualRect(f.DBGrid1->currentIndex()).center());
            // Message boxes are answered by the fixture and not shown, so the click has returned
            // with the error already recorded. The texts are taken before the dialog is left, so
            // they belong to the pick alone.
            boxTexts = answers().Texts();
            for (const TBox& box : answers().Boxes())
                boxKinds << box.kind;
            openAfterError = StillOpen(f) && f.InModalShow();
            captionAfterError = f.Button2->text();
            if (leave == Way::CloseBox)
                PressCloseBox(&f);
            else
                f.Button2->click();
        });

        QVERIFY(outcome.shown);
        QVERIFY(!outcome.timedOut);
        QCOMPARE(boxTexts, QStringList { QStringLiteral("MWDBLIST: Field 'Data Path' not found.") });
        QCOMPARE(boxKinds, QList<TBoxKind> { TBoxKind::Exception });
        QVERIFY(openAfterError);
        QCOMPARE(captionAfterError, QStringLiteral("&Exit"));
        QCOMPARE(outcome.error, QString());
        // The name was there to be read, yet it does not come back: a failed pick must not hand
        // over half a record, whichever way the dialog is left.
        QCOMPARE(outcome.name, QString());
        QCOMPARE(outcome.path, QString());
        QVERIFY(outcome.closedAfter);
    }

    // Errors before the dialog appears reach the caller, assign nothing and leave the connection disconnected.
    void errorBeforeShowing_data()
    {
        QTest::addColumn<QByteArray>("valueLine");
        QTest::addColumn<QString>("script"); // null: the root data folder has no tables file
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("exact"); // false: the error starts with `error`
        // Rows that use this list have a readable table in C:\MediData, so their error must come
        // from the registry value or the path and not from missing data.
        const QString list = OneRowList(QStringLiteral("'Tutor'"), QStringLiteral("'C:\\T'"));
        QTest::newRow("an empty registry value")
            << QByteArray(R"("Root Data Path"="")") << list << kNoConnectString << true;
        QTest::newRow("no registry value")
            << QByteArray(R"("Other"="c:\\medidata")") << list << kNoConnectString << true;
        // A value of the wrong type raises an error of its own and is not treated like a missing
        // one.
        QTest::newRow("a registry value that is no text")
            << QByteArray(R"("Root Data Path"=dword:00000001)") << list
            << QStringLiteral("Invalid data type for 'Root Data Path'") << true;
        // The folder can be connected to here, and opening the table is what fails. Only the start
        // of the message is compared.
        QTest::newRow("a root folder without MWDBLIST")
            << QByteArray(R"("Root Data Path"="c:\\medidata")") << QStringLiteral("CREATE TABLE MWDEP (x);")
            << QStringLiteral("MWDBLIST: ") << false;
        QTest::newRow("a root folder without tables") << QByteArray(R"("Root Data Path"="c:\\medidata")") << QString()
                                                      << QStringLiteral("Cannot connect to 'C:\\MEDIDATA\\'") << false;
        // C:\MediData exists and holds the list, but the registry names another folder; the
        // message shows the path in upper case with a closing backslash.
        QTest::newRow("a root folder that does not exist")
            << QByteArray(R"("Root Data Path"="c:\\nowhere")") << list
            << QStringLiteral("Cannot connect to 'C:\\NOWHERE\\'") << false;
    }
    void errorBeforeShowing()
    {
        QFETCH(QByteArray, valueLine);
        QFETCH(QString, script);
        QFETCH(QString, error);
        QFETCH(bool, exact);
        PracticeRoot root(script, valueLine);
        TfrmChoosePractice& f = form();
        bool shownAnyway = false;

        // Runs only if the dialog appears after all. It then closes it, so that the test fails on
        // shownAnyway instead of waiting for the time limit.
        const Outcome outcome = Choose(f, true, [&] {
            shownAnyway = true;
            f.Button2->click();
        });

        QVERIFY(!shownAnyway);
        QVERIFY(!outcome.shown);
        if (exact)
            QCOMPARE(outcome.error, error);
        else
            QVERIFY2(outcome.error.startsWith(error), qPrintable(outcome.error));
        // The starting texts must survive: a call that fails before showing leaves the caller's
        // variables untouched, unlike Exit, which empties them.
        QCOMPARE(outcome.name, QStringLiteral("<unassigned>"));
        QCOMPARE(outcome.path, QStringLiteral("<unassigned>"));
        QVERIFY(outcome.closedAfter);
        QVERIFY(!f.isVisible());
        // Reported to the caller, not shown by the dialog.
        QVERIFY(answers().Boxes().isEmpty());
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestChoosePractice)
#include "test_choosepractice.moc"
