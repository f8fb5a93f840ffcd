// Arbitrary bytes saved as a .zip, .7z or .rar (chosen by the first byte) and read as an archive's
// table of contents. Any outcome is fine except a crash, a sanitizer report, a leak or a hang; a
// manifest that is returned must satisfy the model's own invariants.
#include "extraction/ArchiveManifest.h"
#include "extraction/ArchiveManifestReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

const QTemporaryDir& folder()
{
    static const QTemporaryDir instance;
    return instance;
}

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || !folder().isValid())
        return 0;
    static const char* const extensions[] = {"zip", "7z", "rar"};
    const QString path = folder().filePath(QStringLiteral("input.") + QLatin1String(extensions[data[0] % 3]));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data + 1), static_cast<qint64>(size - 1));
    }
    const auto manifest = quorvel::ArchiveManifestReader::read(path);
    if (manifest) {
        const auto& entries = manifest->entries();
        check(!entries.isEmpty() && entries.size() <= 10000);
        bool hasFile = false;
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            check(it->path == it.key());
            check(quorvel::ArchiveManifest::normalizedPath(it.key()) == it.key());
            check(!it->isDirectory || it->size == 0);
            hasFile = hasFile || !it->isDirectory;
            const qsizetype slash = it.key().lastIndexOf(u'/');
            if (slash > 0) {
                const auto parent = entries.constFind(it.key().left(slash));
                check(parent != entries.cend() && parent->isDirectory);
            }
        }
        check(hasFile);
        if (const auto& root = manifest->rootDirectory())
            check(entries.contains(*root) && entries.value(*root).isDirectory);
    }
    return 0;
}
