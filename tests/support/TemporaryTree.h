#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace quorvel::test {

// A real folder in the temporary directory (standing in for Downloads) with helpers that
// create files, folders and links relative to it. Everything is removed afterwards.
class TemporaryTree
{
public:
    TemporaryTree();
    // The same, in the folder `location` instead of the temporary directory.
    explicit TemporaryTree(const QString& location);
    ~TemporaryTree();
    TemporaryTree(const TemporaryTree&) = delete;
    TemporaryTree& operator=(const TemporaryTree&) = delete;

    [[nodiscard]] bool isValid() const { return m_directory.isValid(); }
    // Absolute path of the root (symbolic links of the temporary location resolved).
    [[nodiscard]] QString root() const { return m_root; }
    [[nodiscard]] QString path(const QString& relative) const;

    // Creates the file and its missing parent folders; returns its absolute path.
    QString writeFile(const QString& relative, const QByteArray& contents = QByteArrayLiteral("data"));
    QString makeDirectory(const QString& relative);
    QString makeSymbolicLink(const QString& relative, const QString& target);
    [[nodiscard]] bool exists(const QString& relative) const;
    [[nodiscard]] QByteArray read(const QString& relative) const;

private:
    QTemporaryDir m_directory;
    QString m_root;
};

} // namespace quorvel::test
