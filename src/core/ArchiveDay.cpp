/*
 * Converts instants to day values, and day values to and from their text identifier. Text and JSON
 * input must pass isValid, while fromDate and the formatters take the fields as they come, so a
 * day built by hand can encode to text that fromEncoded refuses.
 */
#include "core/ArchiveDay.h"

#include <QCoreApplication>

namespace quorvel {

QString ArchiveDay::decodingErrorDescription()
{
    return QCoreApplication::translate("ArchiveDay", "Expected a valid calendar date encoded as YYYY-MM-DD.");
}
namespace {

QString zeroPadded(qint64 value, int width)
{
    // Values wider than the field are printed as they are.
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace

ArchiveDay ArchiveDay::fromDate(const QDateTime& instant, const ArchiveCalendar& calendar)
{
    // The calendar's zone decides the day: 23:30 UTC on 3 May is already 4 May at UTC+2.
    const QDate date = calendar.dateOf(instant);
    return ArchiveDay{date.year(), date.month(), date.day()};
}

bool ArchiveDay::isValid(qint64 year, qint64 month, qint64 day)
{
    // Ranges are tested before the casts to int, which could otherwise turn 4294969320 into 2024.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    // QDate rejects rolled-over dates such as 30 February instead of normalising them.
    return QDate(int(year), int(month), int(day)).isValid();
}

std::optional<ArchiveDay> ArchiveDay::fromEncoded(QStringView text)
{
    if (text.size() != 10)
        return std::nullopt;
    qint64 fields[3] = {0, 0, 0};
    int field = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (i == 4 || i == 7) {
            if (c != u'-')
                return std::nullopt;
            ++field;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // For "2024-05-03" the first field grows 2, 20, 202, 2024; the hyphens at 4 and 7 then
        // move on to month and day.
        fields[field] = fields[field] * 10 + (c - u'0');
    }
    if (!isValid(fields[0], fields[1], fields[2]))
        return std::nullopt;
    return ArchiveDay{fields[0], fields[1], fields[2]};
}

QString ArchiveDay::encoded() const
{
    return yearComponent() + u'-' + monthComponent() + u'-' + zeroPadded(day, 2);
}

QString ArchiveDay::monthComponent() const
{
    return zeroPadded(month, 2);
}

QString ArchiveDay::yearComponent() const
{
    return zeroPadded(year, 4);
}

QDate ArchiveDay::date() const
{
    // 30 February passes this test, but QDate then makes it an invalid date.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return {};
    return QDate(int(year), int(month), int(day));
}

std::expected<ArchiveDay, QString> ArchiveDay::fromJson(const QJsonValue& value)
{
    if (value.isString()) {
        if (auto day = fromEncoded(value.toString()))
            return *day;
    }
    return std::unexpected(decodingErrorDescription());
}

} // namespace quorvel
