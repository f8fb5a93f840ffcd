// Arbitrary text through path normalisation and output-name matching. A normalised path must be
// safe to join below a folder and must normalise to itself; matching must never misbehave.
#include "extraction/ArchiveManifest.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const auto normalized = quorvel::ArchiveManifest::normalizedPath(text);
    if (normalized) {
        const QString& path = *normalized;
        check(!path.isEmpty() && !path.startsWith(u'/') && !path.endsWith(u'/'));
        check(!path.contains(u'\\') && !path.contains(QChar(u'\0')) && !path.contains(u':'));
        check(path.toUtf8().size() <= 4096);
        const QStringList components = path.split(u'/');
        check(components.size() <= 64);
        for (const QString& component : components)
            check(!component.isEmpty() && component != u"." && component != u"..");
        check(path == path.normalized(QString::NormalizationForm_C));
        check(quorvel::ArchiveManifest::normalizedPath(path) == path);
    } else {
        check(normalized.error() == quorvel::ArchiveManifestError::unsafeOrEncrypted);
    }
    (void)quorvel::ArchiveManifest::isExtractionMetadata(text);

    // The first line is a folder name, the rest an archive name.
    const qsizetype newline = text.indexOf(u'\n');
    const QString name = newline < 0 ? text : text.left(newline);
    const QString archive = newline < 0 ? text : text.mid(newline + 1);
    const QStringList aliases = quorvel::ArchiveManifest::archiveStemAliases(archive);
    check(!aliases.isEmpty() && aliases.size() <= 2);
    check(quorvel::ArchiveManifest::matchesOutputName(name, name));
    for (const QString& alias : aliases) {
        check(quorvel::ArchiveManifest::matchesOutputName(alias + QStringLiteral(" (7)"), alias));
        (void)quorvel::ArchiveManifest::matchesOutputName(name, alias);
    }
    return 0;
}
