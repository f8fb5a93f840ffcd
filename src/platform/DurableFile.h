#pragma once

#include <QByteArray>
#include <QString>

#include <expected>

class QSaveFile;

namespace quorvel {

// Replaces a file so that readers, a crash and a power loss all see either the old or the new
// content: the bytes go to a temporary file beside it, which is synced and renamed over the file,
// and then the folder is synced so that the rename itself survives.
class DurableFile
{
public:
    struct Failure
    {
        enum class Step {
            write,      // nothing was replaced
            syncFolder, // the new content is in place, but a power loss may still undo the rename
        };

        Step step = Step::write;
        QString path;   // the file (write) or its folder (syncFolder)
        QString reason; // the system's description

        [[nodiscard]] QString description() const;

        friend bool operator==(const Failure&, const Failure&) = default;
    };

    [[nodiscard]] static std::expected<void, Failure> write(const QString& path, const QByteArray& bytes);
    // The same steps for a file written bit by bit: syncs what `file` holds, renames it over `path`
    // and syncs the folder. A file that is not committed is discarded by QSaveFile.
    [[nodiscard]] static std::expected<void, Failure> commit(QSaveFile& file, const QString& path);

    // Makes the folder's entries (names created, renamed or removed in it) durable.
    [[nodiscard]] static std::expected<void, Failure> syncFolder(const QString& folder);
};

} // namespace quorvel
