#pragma once

#include "core/ArchiveCalendar.h"

#include <QHashFunctions>
#include <QJsonValue>
#include <QString>

#include <compare>
#include <expected>
#include <optional>

namespace quorvel {

// One calendar day; its identifier ("2024-05-03") is what records and folder names store.
struct ArchiveDay
{
    qint64 year = 0;
    qint64 month = 0;
    qint64 day = 0;

    // Takes the calendar's components of the instant; not validated.
    [[nodiscard]] static ArchiveDay fromDate(const QDateTime& instant,
                                             const ArchiveCalendar& calendar = ArchiveCalendar::current());
    // Exactly "YYYY-MM-DD" in ASCII digits, and an existing Gregorian date.
    [[nodiscard]] static std::optional<ArchiveDay> fromEncoded(QStringView text);
    [[nodiscard]] static bool isValid(qint64 year, qint64 month, qint64 day);

    [[nodiscard]] bool isValid() const { return isValid(year, month, day); }
    [[nodiscard]] QString encoded() const;
    [[nodiscard]] QString monthComponent() const;
    [[nodiscard]] QString yearComponent() const;
    // The day as a QDate; invalid when the day does not exist.
    [[nodiscard]] QDate date() const;

    // Serialised as the identifier alone.
    [[nodiscard]] QJsonValue toJson() const { return encoded(); }
    [[nodiscard]] static std::expected<ArchiveDay, QString> fromJson(const QJsonValue& value);
    [[nodiscard]] static QString decodingErrorDescription();

    friend bool operator==(const ArchiveDay&, const ArchiveDay&) = default;
    friend auto operator<=>(const ArchiveDay&, const ArchiveDay&) = default;
};

inline size_t qHash(const ArchiveDay& day, size_t seed = 0)
{
    return qHashMulti(seed, day.year, day.month, day.day);
}

} // namespace quorvel
