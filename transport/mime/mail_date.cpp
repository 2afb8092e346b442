// Local-time texts of the message header: see mail_date.h.

#include "transport/mime/mail_date.h"

#include <cstdlib>
#include <optional>

namespace {

constexpr const char* DayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* MonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The wall-clock fields at that moment with that offset: plain arithmetic, no zone file is looked at.
std::tm shiftedTime(std::time_t when, long offsetSeconds)
{
    // The messages of one second share their fields, worked out once: gmtime_r is most of what a Date costs.
    thread_local std::optional<std::time_t> lastLocal;
    thread_local std::tm last{};
    const std::time_t local = when + offsetSeconds;
    if (local != lastLocal) {
        gmtime_r(&local, &last);
        lastLocal = local;
    }
    return last;
}

// value in decimal, at least width digits with leading zeros (no printf: these texts are made per message).
void appendNumber(QByteArray& text, long value, int width)
{
    char digits[24];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 || count < width);
    while (count > 0)
        text.append(digits[--count]);
}

}  // namespace

long readMailTimeZone()
{
    tzset();
    return zoneOffsetAt(std::time(nullptr));
}

// The local time in the zone last read (the C library reads it once on first use).
long zoneOffsetAt(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    return local.tm_gmtoff;
}

QByteArray zoneOffsetText(long offsetSeconds)
{
    const long offsetMinutes = offsetSeconds / 60;   // east of UTC is positive
    const long magnitude = std::labs(offsetMinutes);
    QByteArray text(1, offsetMinutes < 0 ? '-' : '+');
    appendNumber(text, magnitude / 60, 2);
    appendNumber(text, magnitude % 60, 2);
    return text;
}

QByteArray mailDateText(std::time_t when, long offsetSeconds)
{
    const std::tm t = shiftedTime(when, offsetSeconds);
    QByteArray text;
    text.reserve(32);
    text.append(DayNames[t.tm_wday]).append(", ");
    appendNumber(text, t.tm_mday, 1);
    text.append(' ').append(MonthNames[t.tm_mon]).append(' ');
    appendNumber(text, t.tm_year + 1900, 4);
    text.append(' ');
    appendNumber(text, t.tm_hour, 2);
    text.append(':');
    appendNumber(text, t.tm_min, 2);
    text.append(':');
    appendNumber(text, t.tm_sec, 2);
    return text.append(' ').append(zoneOffsetText(offsetSeconds));
}

QByteArray mailDateText(std::time_t when)
{
    return mailDateText(when, zoneOffsetAt(when));
}

QByteArray messageIdStamp(std::time_t when, long offsetSeconds)
{
    const std::tm t = shiftedTime(when, offsetSeconds);
    QByteArray text;
    text.reserve(16);
    appendNumber(text, t.tm_year + 1900, 4);
    for (const int field : {t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec})
        appendNumber(text, field, 2);
    return text;
}

QByteArray messageIdStamp(std::time_t when)
{
    return messageIdStamp(when, zoneOffsetAt(when));
}

QString TimeZoneText(std::time_t moment)
{
    return QString::fromLatin1(zoneOffsetText(zoneOffsetAt(moment)));
}

QString TimeZoneText()
{
    return TimeZoneText(std::time(nullptr));
}
