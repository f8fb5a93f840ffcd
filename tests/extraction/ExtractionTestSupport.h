/*
 * Turns one list of files into both an archive and the matching folder, and lists a root in the
 * form the recognizer takes. The helpers report build and scan failures without ending the test
 * and still return a value, so a caller goes on after a failure. They are inline because they are
 * defined in a header.
 */
#pragma once

#include "core/FileCandidateScanner.h"
#include "core/FileSystemIdentity.h"
#include "extraction/ExtractedFolderEvidence.h"
#include "extraction/ExtractedFolderTreeScanner.h"
#include "support/ArchiveBuilder.h"
#include "support/TemporaryTree.h"

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

namespace quorvel::test {

struct ArchivedFile
{
    // Relative and separated by slashes; it is used unchanged as the name in the archive or below
    // the target folder.
    QString path;
    QByteArray contents;
};

// Writes an archive holding these files (paths as stored in the archive).
inline QString writeZip(TemporaryTree& tree, const QString& name, const QList<ArchivedFile>& files)
{
    ArchiveBuilder builder;
    for (const ArchivedFile& file : files)
        builder.file(file.path, file.contents);
    const QString path = tree.path(name);
    if (const auto written = builder.write(path); !written)
        ADD_FAILURE() << written.error().toStdString();
    return path;
}

// Creates the folder an extractor would produce from these files, below `folder`.
inline QString extractInto(TemporaryTree& tree, const QString& folder, const QList<ArchivedFile>& files)
{
    // Made explicitly so that an empty file list still yields a folder.
    tree.makeDirectory(folder);
    for (const ArchivedFile& file : files)
        tree.writeFile(folder + u'/' + file.path, file.contents);
    return tree.path(folder);
}

// A root that cannot be listed gives an empty list without a failure, so a test then sees no
// folders at all.
inline QList<TopLevelFileSnapshot> topLevelFolders(const QString& root)
{
    QList<TopLevelFileSnapshot> folders;
    const auto listing = FileCandidateScanner().snapshotsDirectlyInside(root);
    if (listing) {
        for (const TopLevelFileSnapshot& item : *listing) {
            if (item.isDirectory)
                folders.append(item);
        }
    }
    return folders;
}

// Takes any regular file whatever its extension, so other files lying in the root reach the
// recognizer too.
inline QStringList topLevelArchives(const QString& root)
{
    QStringList archives;
    const auto listing = FileCandidateScanner().snapshotsDirectlyInside(root);
    if (listing) {
        for (const TopLevelFileSnapshot& item : *listing) {
            if (item.isRegularFile)
                archives.append(item.url);
        }
    }
    // Gives the archives a fixed order, independent of how the directory is listed.
    archives.sort();
    return archives;
}

// Evidence as the recogniser would record it now, without its name and date checks.
inline ExtractedFolderEvidence evidenceNow(const QString& folder, const QString& archive)
{
    // A missing folder or archive leaves an empty identity or a default stamp without a message;
    // only a failed tree scan is reported.
    ExtractedFolderEvidence evidence;
    evidence.folderURL = folder;
    evidence.folderIdentity = FileSystemIdentity::identifier(folder, true, false).value_or(QString());
    evidence.archiveURL = archive;
    evidence.archiveIdentity = FileSystemIdentity::identifier(archive, false, false).value_or(QString());
    evidence.archiveStamp = ExtractionFileStamp::read(archive).value_or(ExtractionFileStamp{});
    const auto tree = ExtractedFolderTreeScanner(10000).scan(folder);
    if (!tree)
        ADD_FAILURE() << "cannot scan " << folder.toStdString();
    evidence.tree = tree.value_or(ExtractedFolderTree{});
    return evidence;
}

} // namespace quorvel::test
