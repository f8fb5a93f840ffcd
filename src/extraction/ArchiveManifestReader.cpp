/*
 * Collects an archive's entries through a C callback and builds a manifest from them once the C
 * reader reports completion. On other results the partly filled buffer is dropped and the result
 * code becomes an error.
 */
#include "extraction/ArchiveManifestReader.h"

#include "extraction/ArchiveManifestBridge.h"
#include "platform/PosixPath.h"

#include <QStringDecoder>

namespace quorvel {

namespace {

// Receives the entries the C unit delivers, in archive order.
struct ManifestBuffer
{
    QList<ArchiveManifestEntry> entries;
    // Its error flag stays set once raised; the first undecodable path stops the read anyway. A
    // leading U+FEFF is kept: it is part of the name an extractor writes.
    QStringDecoder decoder{QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom};
};

int32_t appendEntry(const char* path, int32_t isDirectory, int64_t size, void* context)
{
    // A non-zero return tells the C reader to stop, so a bad entry is not skipped and the manifest
    // cannot silently lack it.
    if (path == nullptr || context == nullptr)
        return 1;
    auto* buffer = static_cast<ManifestBuffer*>(context);
    QString text = buffer->decoder(QByteArrayView(path));
    if (buffer->decoder.hasError())
        return 1;
    buffer->entries.append(ArchiveManifestEntry{std::move(text), isDirectory != 0, static_cast<quint64>(size)});
    return 0;
}

} // namespace

bool ArchiveManifestReader::hasSupportedExtension(const QString& path)
{
    const QString name = PosixPath::lastComponent(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot is not an extension: ".zip" gives 0 and is refused, while "a.tar.ZIP" yields
    // "zip" from the last dot.
    if (dot <= 0)
        return false;
    const QString extension = name.sliced(dot + 1).toLower();
    return extension == u"zip" || extension == u"rar" || extension == u"7z";
}

std::expected<ArchiveManifest, ArchiveManifestError> ArchiveManifestReader::read(const QString& path)
{
    if (!hasSupportedExtension(path))
        return std::unexpected(ArchiveManifestError::unreadable);

    ManifestBuffer buffer;
    // The encoded path is a temporary that lives until this whole statement ends, so its pointer
    // stays valid throughout the call.
    const int32_t result = QVReadArchiveManifest(PosixPath::encode(path).constData(), maximumEntries, maximumTotalBytes,
                                                 appendEntry, &buffer, timeLimitSeconds);
    switch (result) {
    case QVResultComplete:
        return ArchiveManifest::make(buffer.entries);
    case QVResultUnsafe:
        return std::unexpected(ArchiveManifestError::unsafeOrEncrypted);
    case QVResultLimitExceeded:
        return std::unexpected(ArchiveManifestError::limitExceeded);
    case QVResultBusy:
        return std::unexpected(ArchiveManifestError::busy);
    // Codes with no case of their own also count as unreadable, so an unknown result cannot pass
    // as success.
    default:
        return std::unexpected(ArchiveManifestError::unreadable);
    }
}

} // namespace quorvel
