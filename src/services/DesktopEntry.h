#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

namespace quorvel {

// The main group of a freedesktop desktop entry file: its unlocalised keys with their string
// escapes (\s \n \t \r \\) undone.
class DesktopEntry
{
public:
    static inline const QString mainGroup = QStringLiteral("Desktop Entry");

    // None when the file cannot be read, is not UTF-8, or has no main group.
    [[nodiscard]] static std::optional<DesktopEntry> read(const QString& path);
    [[nodiscard]] static std::optional<DesktopEntry> parse(const QByteArray& contents, QString path);

    // The first file named `fileName` in the applications folders of the XDG data directories
    // (XDG_DATA_HOME first, then XDG_DATA_DIRS), as the desktop's menus find it.
    [[nodiscard]] static std::optional<QString> locate(const QString& fileName);
    [[nodiscard]] static QStringList applicationFolders();

    [[nodiscard]] const QString& path() const { return m_path; }
    [[nodiscard]] std::optional<QString> value(const QString& key) const;

    // The Exec line as the program and its arguments, with the field codes filled in for one file:
    // %f and %F become its path, %u and %U its file:// URL, %i the icon option, %c the name, %k this
    // file's path, %% a percent sign. The error says what makes the line unusable.
    [[nodiscard]] std::expected<QStringList, QString> commandForFile(const QString& filePath) const;
    // Whether the Exec line takes file paths or URLs at all.
    [[nodiscard]] bool acceptsFiles() const;

private:
    DesktopEntry(QString path, QHash<QString, QString> values) : m_path(std::move(path)), m_values(std::move(values)) {}

    QString m_path;
    QHash<QString, QString> m_values;
};

} // namespace quorvel
