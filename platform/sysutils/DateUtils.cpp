#include "platform/sysutils/DateUtils.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

const QDate kEpoch(1899, 12, 30);
constexpr qint64 kMsPerDay = 24LL * 60 * 60 * 1000;

std::function<QDateTime()>& testClock()
{
    static std::function<QDateTime()> c;
    return c;
}

} // namespace

QDateTime DateTimeFromTDateTime(TDateTime value)
{
    // The whole part counts days (negative before the epoch); the fraction is the time of day either way.
    const double days = std::trunc(value);
    qint64 ms = std::llround(std::fabs(value - days) * kMsPerDay);
    qint64 dayCount = static_cast<qint64>(days);
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        dayCount += value < 0 ? -1 : 1;
    }
    // A wall-clock value: no time zone, so no local-time rule can move it.
    return QDateTime(kEpoch.addDays(dayCount), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), Qt::UTC);
}

TDateTime TDateTimeFromDateTime(const QDateTime& value)
{
    const double days = static_cast<double>(kEpoch.daysTo(value.date()));
    const double fraction = static_cast<double>(value.time().msecsSinceStartOfDay()) / kMsPerDay;
    return days < 0 ? days - fraction : days + fraction;
}

TDateTime TDateTimeFromDate(QDate date)
{
    return static_cast<double>(kEpoch.daysTo(date));
}

QString ShortDateFormat()
{
    QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    // Windows writes the short date with a four-digit year; Qt's formats often have two.
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    format.replace(twoDigitYear, QStringLiteral("yyyy"));
    return format;
}

QString LongTimeFormat()
{
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    format.replace(zone, QStringLiteral(" "));
    return format.trimmed();
}

QString DateToStr(TDateTime value)
{
    return QLocale::system().toString(DateTimeFromTDateTime(value).date(), ShortDateFormat());
}

QString DateTimeToStr(TDateTime value)
{
    const QDateTime dt = DateTimeFromTDateTime(value);
    QString text = QLocale::system().toString(dt.date(), ShortDateFormat());
    if (dt.time() != QTime(0, 0))
        text += QLatin1Char(' ') + QLocale::system().toString(dt.time(), LongTimeFormat());
    return text;
}

TDateTime Now()
{
    const QDateTime now = testClock() ? testClock()() : QDateTime::currentDateTime();
    return TDateTimeFromDateTime(now);
}

void SetClockForTesting(std::function<QDateTime()> c)
{
    testClock() = std::move(c);
}
