#pragma once

// Date-time values as the run-time library keeps them: days since 30 December 1899,
// the time of day as the fraction. Text follows the user's regional settings.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <functional>

using TDateTime = double;

// The date and time that a TDateTime stands for (milliseconds rounded).
QDateTime DateTimeFromTDateTime(TDateTime value);
TDateTime TDateTimeFromDateTime(const QDateTime& value);
TDateTime TDateTimeFromDate(QDate date);

// The short date format of the user's locale, with the year always in four digits.
QString ShortDateFormat();
// The long time format of the user's locale, without a time zone.
QString LongTimeFormat();

// The date part in the short date format: DateToStr(0) is 12/30/1899 under United States settings.
QString DateToStr(TDateTime value);
// Format "c": the short date, then a blank and the long time; the time is left out at exactly 00:00:00.
QString DateTimeToStr(TDateTime value);

// The current date and time. Tests may replace the clock; an empty function restores the system clock.
TDateTime Now();
void SetClockForTesting(std::function<QDateTime()> clock);
