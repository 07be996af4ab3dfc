// The chooser's keys and mouse: what closes the dialog and what does not, double clicks on every part of the
// grid, and the focus and tab order.

#include "ChooserFixture.h"

#include <QAbstractButton>

namespace {

enum class Target { Grid, OkButton };

enum class Place { DataRow, TitleRow, RowIndicator, CornerButton, BelowRows };

QAbstractButton* CornerButton(QTableView* grid)
{
    return grid->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(Place)

class TestChoosePracticeInput : public ChooserTest {
    Q_OBJECT
private slots:
    // Neither button is a default or cancel button: these keys pick nothing and close nothing.
    void keysCloseNothing_data()
    {
        QTest::addColumn<Target>("target");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Esc in the grid") << Target::Grid << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Return in the grid") << Target::Grid << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("Enter on the keypad in the grid")
            << Target::Grid << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("Esc on the focused Ok button") << Target::OkButton << int(Qt::Key_Escape) << int(Qt::NoModifier);
    }
    void keysCloseNothing()
    {
        QFETCH(Target, target);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        TfrmChoosePractice& f = form();
        bool openAfterKey = false;
        QString pickedAfterKey;

        const Outcome outcome = Choose(f, true, [&] {
            QWidget* receiver = target == Target::Grid ? static_cast<QWidget*>(f.DBGrid1) : f.Button1;
            receiver->setFocus();
            QTest::keyClick(receiver, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            openAfterKey = StillOpen(f);
            // The close box returns the fields as they stand, so a pick by the key would show.
            PressCloseBox(&f);
        });

        QVERIFY(outcome.shown);
        QVERIFY(!outcome.timedOut);
        QVERIFY(openAfterKey);
        QCOMPARE(outcome.name, QString());
        QCOMPARE(outcome.path, QString());
    }

    // A double click anywhere in the grid picks the current row; its first click may have moved it.
    void doubleClick_data()
    {
        QTest::addColumn<int>("moves"); // rows moved down with the arrow key first
        QTest::addColumn<Place>("place");
        QTest::addColumn<int>("row"); // the row clicked, for a data row or the row indicator
        QTest::addColumn<int>("picked");
        QTest::newRow("a data row that was not current") << 0 << Place::DataRow << 3 << 3;
        QTest::newRow("a data row above the current one") << 3 << Place::DataRow << 1 << 1;
        QTest::newRow("the title row keeps the current row") << 2 << Place::TitleRow << -1 << 2;
        QTest::newRow("the title row at the first row") << 0 << Place::TitleRow << -1 << 0;
        QTest::newRow("the row indicator of another row keeps the current row") << 1 << Place::RowIndicator << 3 << 1;
        QTest::newRow("the corner button") << 1 << Place::CornerButton << -1 << 1;
        QTest::newRow("the empty space below the rows") << 3 << Place::BelowRows << -1 << 3;
    }
    void doubleClick()
    {
        QFETCH(int, moves);
        QFETCH(Place, place);
        QFETCH(int, row);
        QFETCH(int, picked);
        TfrmChoosePractice& f = form();
        QTableView* grid = f.DBGrid1;

        const Outcome outcome = Choose(f, true, [&] {
            MoveDown(grid, moves);
            switch (place) {
            case Place::DataRow:
                DoubleClick(grid->viewport(), grid->visualRect(grid->model()->index(row, 1)).center());
                break;
            case Place::TitleRow: {
                QHeaderView* titles = grid->horizontalHeader();
                DoubleClick(titles->viewport(), QPoint(titles->sectionViewportPosition(0) + 20, titles->height() / 2));
                break;
            }
            case Place::RowIndicator: {
                QHeaderView* indicator = grid->verticalHeader();
                DoubleClick(indicator->viewport(),
                    QPoint(indicator->width() / 2,
                        indicator->sectionViewportPosition(row) + indicator->sectionSize(row) / 2));
                break;
            }
            case Place::CornerButton: {
                QAbstractButton* corner = CornerButton(grid);
                DoubleClick(corner, corner->rect().center());
                break;
            }
            case Place::BelowRows: {
                const QRect last = grid->visualRect(grid->model()->index(grid->model()->rowCount() - 1, 0));
                QVERIFY(last.bottom() + 20 < grid->viewport()->height());
                DoubleClick(grid->viewport(), QPoint(last.center().x(), last.bottom() + 15));
                break;
            }
            }
            // A click that picked nothing leaves the dialog up: leave it so that the test goes on.
            if (StillOpen(f))
                f.Button2->click();
        });

        QVERIFY(outcome.shown);
        QVERIFY(!outcome.timedOut);
        QCOMPARE(outcome.error, QString());
        QCOMPARE(outcome.name, kSampleNames.at(picked));
        QVERIFY(outcome.closedAfter);
    }

    // Only a left double click picks; a single click only moves.
    void clicksThatPickNothing_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("doubled");
        QTest::newRow("a right double click") << Qt::RightButton << true;
        QTest::newRow("a middle double click") << Qt::MiddleButton << true;
        QTest::newRow("a left single click") << Qt::LeftButton << false;
    }
    void clicksThatPickNothing()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, doubled);
        TfrmChoosePractice& f = form();
        bool openAfterClick = false;

        const Outcome outcome = Choose(f, true, [&] {
            const QPoint cell = f.DBGrid1->visualRect(f.DBGrid1->model()->index(2, 0)).center();
            if (doubled)
                DoubleClick(f.DBGrid1->viewport(), cell, button);
            else
                QTest::mouseClick(f.DBGrid1->viewport(), button, {}, cell);
            openAfterClick = StillOpen(f);
            PressCloseBox(&f);
        });

        QVERIFY(!outcome.timedOut);
        QVERIFY(openAfterClick);
        QCOMPARE(outcome.name, QString());
    }

    // The grid has the focus when the dialog opens; Tab goes grid, Ok, then the second button; inside the
    // grid it moves between cells.
    void focusAndTabOrder()
    {
        TfrmChoosePractice& f = form();
        bool active = false;
        QWidget* focusAtOpen = nullptr;
        QWidget* afterOkTab = nullptr;
        QWidget* afterSecondTab = nullptr;
        QWidget* afterGridTab = nullptr;
        int columnAfterGridTab = -1;

        const Outcome outcome = Choose(f, true, [&] {
            active = QTest::qWaitForWindowActive(&f);
            focusAtOpen = QApplication::focusWidget();
            QTest::keyClick(f.DBGrid1, Qt::Key_Tab);
            afterGridTab = QApplication::focusWidget();
            columnAfterGridTab = f.DBGrid1->currentIndex().column();
            f.Button1->setFocus(Qt::TabFocusReason);
            QTest::keyClick(f.Button1, Qt::Key_Tab);
            afterOkTab = QApplication::focusWidget();
            QTest::keyClick(afterOkTab, Qt::Key_Tab);
            afterSecondTab = QApplication::focusWidget();
            f.Button2->click();
        });

        QVERIFY(outcome.shown);
        QVERIFY(active);
        QCOMPARE(focusAtOpen, f.DBGrid1);
        QCOMPARE(afterGridTab, f.DBGrid1);
        QCOMPARE(columnAfterGridTab, 1);
        QCOMPARE(afterOkTab, f.Button2);
        QCOMPARE(afterSecondTab, f.DBGrid1);
    }
};

QTEST_MAIN(TestChoosePracticeInput)
#include "test_choosepracticeinput.moc"
