/*
 * Checks the text fields of a day folder record and the consistency of its planned move. Dates and
 * paths are judged by static checks on plain text, and isValid joins these with the identity rules
 * and with hasValidPendingMigration. Nothing here touches the disk.
 */
#include "core/ManagedDayFolder.h"

#include "core/ArchiveDay.h"

namespace quorvel {

bool ManagedDayFolder::isValidDateIdentifier(QStringView text)
{
    // Ten characters that are all ASCII are also exactly ten UTF-8 bytes.
    if (text.size() != 10)
        return false;
    for (qsizetype i = 0; i < 10; ++i) {
        const char16_t c = text[i].unicode();
        if (i == 4 || i == 7) {
            if (c != u'-')
                return false;
        } else if (c < u'0' || c > u'9') {
            return false;
        }
    }
    // The shape check above leaves only ASCII digits in these slices, so the conversions cannot
    // fail. A text such as "2023-02-30" passes the ranges below and is left to the calendar check.
    const qint64 year = text.first(4).toLongLong();
    const qint64 month = text.sliced(5, 2).toLongLong();
    const qint64 day = text.sliced(8, 2).toLongLong();
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    return ArchiveDay::isValid(year, month, day);
}

bool ManagedDayFolder::isValidRelativePath(QStringView text)
{
    if (text.isEmpty() || text.startsWith(u'/') || text.endsWith(u'/') || text.contains(QChar(u'\0')))
        return false;
    // The split keeps empty pieces, so "a//b" gives "a", "" and "b" and is refused.
    for (QStringView piece : text.split(u'/')) {
        if (piece.isEmpty() || piece == u"." || piece == u"..")
            return false;
    }
    return true;
}

bool ManagedDayFolder::hasValidPendingMigration() const
{
    // Without a target path, a leftover expectation about the target makes the record invalid.
    if (!pendingRelativePath)
        return !pendingDestinationIdentity && !pendingDestinationExpectedAbsent;
    if (!isValidRelativePath(*pendingRelativePath))
        return false;
    if (pendingDestinationExpectedAbsent)
        return !pendingDestinationIdentity;
    return pendingDestinationIdentity && !pendingDestinationIdentity->isEmpty();
}

bool ManagedDayFolder::isValid() const
{
    return id == dateIdentifier && isValidDateIdentifier(dateIdentifier) && isValidRelativePath(relativePath) &&
           (!directoryIdentity || !directoryIdentity->isEmpty()) &&
           (!pendingDestinationIdentity || !pendingDestinationIdentity->isEmpty()) && hasValidPendingMigration();
}

} // namespace quorvel
