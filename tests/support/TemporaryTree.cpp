/*
 * Builds files, folders and links below a randomly named folder, with relative names resolved by
 * path. The helpers that create something end the test program through qFatal when they fail, so
 * callers need no checks, while exists and read only report what they find. The destructor deletes
 * the whole tree.
 */
#include "support/TemporaryTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace quorvel::test {

TemporaryTree::TemporaryTree() : TemporaryTree(QDir::tempPath())
{
}

// m_root is derived from m_directory, which must therefore stay declared first. If the folder
// could not be made the root is empty and path("a") gives "/a", so check isValid before using the
// helpers.
TemporaryTree::TemporaryTree(const QString& location)
    : m_directory(location + QStringLiteral("/quorvel-test-XXXXXX")),
      m_root(QFileInfo(m_directory.path()).canonicalFilePath())
{
    // Removed by bytes below: QDir cannot name entries whose names are not UTF-8.
    m_directory.setAutoRemove(false);
}

TemporaryTree::~TemporaryTree()
{
    if (!m_directory.isValid())
        return;
    // This overload reports file system errors here instead of throwing out of a destructor. Links
    // are removed themselves, not followed.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(m_directory.path()).toStdString()), ignored);
}

QString TemporaryTree::path(const QString& relative) const
{
    return relative.isEmpty() ? m_root : m_root + u'/' + relative;
}

QString TemporaryTree::writeFile(const QString& relative, const QByteArray& contents)
{
    const QString absolute = path(relative);
    // The result is not needed: without the parent folder, the open below fails.
    QDir().mkpath(QFileInfo(absolute).path());
    QFile file(absolute);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        qFatal("cannot write test file %s", qPrintable(absolute));
    return absolute;
}

QString TemporaryTree::makeDirectory(const QString& relative)
{
    const QString absolute = path(relative);
    if (!QDir().mkpath(absolute))
        qFatal("cannot create test folder %s", qPrintable(absolute));
    return absolute;
}

QString TemporaryTree::makeSymbolicLink(const QString& relative, const QString& target)
{
    const QString absolute = path(relative);
    QDir().mkpath(QFileInfo(absolute).path());
    // The target need not exist, but an entry already at the link's own place makes this fail.
    if (!QFile::link(target, absolute))
        qFatal("cannot create test link %s", qPrintable(absolute));
    return absolute;
}

bool TemporaryTree::exists(const QString& relative) const
{
    // exists follows links, so a link whose target is missing is only found by isSymLink.
    return QFileInfo(path(relative)).exists() || QFileInfo(path(relative)).isSymLink();
}

QByteArray TemporaryTree::read(const QString& relative) const
{
    QFile file(path(relative));
    // A file that cannot be opened reads like an empty one; exists tells a missing file apart.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace quorvel::test
