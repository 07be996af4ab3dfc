/*
 * Checks the conversions between dates, their text and day numbers, in which whole days count from
 * 12/30/1899 and the fraction is the time of day. Each _data slot supplies the rows for the test
 * slot of the same name. The remaining tests convert there and back and replace the clock behind
 * Now().
 */
#include "platform/sysutils/DateUtils.h"

#include <QtTest>

class TestDateUtils : public QObject {
    Q_OBJECT
private slots:
    void dateToStr_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("day 0 is the epoch, year in four digits") << 0.0 << "12/30/1899";
        // The fraction .75 is 18:00, which must not show up in the text or round the date up.
        QTest::newRow("the time of day is dropped") << 29587.75 << "1/1/1981";
        QTest::newRow("a day before the epoch") << -1.0 << "12/29/1899";
        QTest::newRow("the year 2000") << 36526.0 << "1/1/2000";
    }
    void dateToStr()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(DateToStr(value), text);
    }

    void dateTimeToStr_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("text");
        QTest::newRow("exactly midnight shows the date alone") << QDateTime(QDate(2026, 12, 19), QTime(0, 0)) << "12/19/2026";
        QTest::newRow("one second past midnight shows the time")
            << QDateTime(QDate(2026, 12, 19), QTime(0, 0, 1)) << "12/19/2026 12:00:01 AM";
        QTest::newRow("afternoon") << QDateTime(QDate(1980, 12, 31), QTime(13, 5, 9)) << "12/31/1980 1:05:09 PM";
    }
    void dateTimeToStr()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, text);
        QCOMPARE(DateTimeToStr(TDateTimeFromDateTime(when)), text);
    }

    void roundTrip()
    {
        const QDateTime when(QDate(1980, 12, 31), QTime(23, 59, 59));
        const QDateTime back = DateTimeFromTDateTime(TDateTimeFromDateTime(when));
        QCOMPARE(back.date(), when.date());
        // 86399/86400 of a day has no exact binary form, so a conversion that cut off instead of
        // rounding could lose a second.
        QCOMPARE(back.time(), when.time());
        const QDateTime before(QDate(1899, 12, 29), QTime(6, 0));
        // The fraction counts away from zero in the day number but forwards in time: day -1 is
        // 12/29/1899, and .25 adds six hours.
        QCOMPARE(TDateTimeFromDateTime(before), -1.25);
        QCOMPARE(DateTimeFromTDateTime(-1.25).date(), before.date());
        QCOMPARE(DateTimeFromTDateTime(-1.25).time(), before.time());
    }

    void clockSeam()
    {
        SetClockForTesting([] { return QDateTime(QDate(2001, 2, 3), QTime(0, 0)); });
        QCOMPARE(DateTimeToStr(Now()), QStringLiteral("2/3/2001"));
        // An empty function brings back the real clock.
        SetClockForTesting({});
        QVERIFY(Now() > TDateTimeFromDate(QDate(2020, 1, 1)));
    }
};

QTEST_GUILESS_MAIN(TestDateUtils)
#include "test_dateutils.moc"
