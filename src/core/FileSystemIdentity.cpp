/*
 * Builds, parses and compares the texts that identify a file system entry. identifier() reads the
 * attributes of a path, filters by type and leaves the text to identifierOf(), which joins the
 * volume prefix and the inode. matches() compares whole texts first and parses them with
 * components() only when they differ. A failed lookup or a malformed text gives none, not a
 * partial result.
 */
#include "core/FileSystemIdentity.h"

#include "platform/PosixPath.h"
#include "platform/VolumeIdentity.h"
#include "platform/VolumeUuidPass.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace quorvel::FileSystemIdentity {
namespace {

std::optional<quint64> decimal(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Digits are checked by hand because toULongLong() would also accept a leading "+" or
    // surrounding spaces.
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const quint64 value = text.toULongLong(&ok, 10);
    // A number above 18446744073709551615 does not fit and gives none.
    return ok ? std::optional(value) : std::nullopt;
}

// The canonical 8-4-4-4-12 form in either case. The nil UUID is a UUID too (QUuid would call it null).
bool isCanonicalUuid(QStringView text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Groups of 8, 4, 4, 4 and 12 digits put the hyphens at 8, 13, 18 and 23.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return false;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<QString> identifier(const QString& path, bool requireDirectory, bool allowSymbolicLink)
{
    const QByteArray encoded = PosixPath::encode(path);
    struct statx info
    {
    };
    // Type, inode and mount in one call: nothing can replace the entry between them.
    if (::statx(AT_FDCWD, encoded.constData(), AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT,
                STATX_TYPE | VolumeIdentity::statxFields, &info) != 0 ||
        !(info.stx_mask & STATX_TYPE) || !(info.stx_mask & STATX_INO))
        return std::nullopt;
    const mode_t type = info.stx_mode & S_IFMT;
    if (!allowSymbolicLink && type == S_IFLNK)
        return std::nullopt;
    // A link to a folder fails here even when links are allowed, since the type is that of the
    // link itself.
    if (requireDirectory && type != S_IFDIR)
        return std::nullopt;
    return identifierOf(AT_FDCWD, encoded.constData(), info);
}

std::optional<QString> identifierOf(int folder, const char* name, const struct statx& info, VolumeUuidPass* pass)
{
    const std::optional<QString> volume =
        pass ? pass->volumeUuidAt(folder, name, info) : VolumeIdentity::volumeUuidAt(folder, name, info);
    if (!volume)
        return std::nullopt;
    return volumePrefix(*volume) + QString::number(quint64(info.stx_ino));
}

QString volumePrefix(const QString& volumeUuid)
{
    // Lower-cased because identities are compared as exact text.
    return QStringLiteral("v2:") + volumeUuid.toLower() + u':';
}

std::optional<Components> components(QStringView text)
{
    const QList<QStringView> pieces = text.split(u':');
    if (pieces.size() == 3) {
        if (pieces[0] != u"v2" || !isCanonicalUuid(pieces[1]))
            return std::nullopt;
        const auto inode = decimal(pieces[2]);
        return inode ? std::optional(Components{false, *inode}) : std::nullopt;
    }
    if (pieces.size() == 2) {
        const auto device = decimal(pieces[0]);
        const auto inode = decimal(pieces[1]);
        // "2049:42" gives a legacy identity with inode 42; the device must be a valid number but
        // is not kept.
        return device && inode ? std::optional(Components{true, *inode}) : std::nullopt;
    }
    return std::nullopt;
}

bool matches(QStringView stored, QStringView current)
{
    if (stored == current)
        return true;
    const auto storedParts = components(stored);
    const auto currentParts = components(current);
    // Only the stored side has to be legacy: stored "2049:42" matches a current identity ending in
    // ":42", but not the other way round. Two differing "v2" texts do not match, even with equal
    // inodes.
    return storedParts && currentParts && storedParts->isLegacy && storedParts->inode == currentParts->inode;
}

} // namespace quorvel::FileSystemIdentity
