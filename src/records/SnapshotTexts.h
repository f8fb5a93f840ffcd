#pragma once

#include <QString>
#include <QStringView>

#include <functional>
#include <string_view>

namespace quorvel {

// The three texts of a scanned file — its identity, its relative path and its name — held in one
// allocation. A million files otherwise cost three heap blocks each, and the name repeats the end
// of the path. Each text is an ordinary QString that shares the block (and is followed by a NUL in
// it, as Qt expects); changing one detaches it like any shared QString.
struct SnapshotTexts
{
    QString identity;
    QString relativePath;
    QString fileName; // the last component of relativePath

    // `relativePath` is UTF-8 bytes that the caller has checked encode back unchanged; its last
    // component is the part after its last "/".
    [[nodiscard]] static SnapshotTexts pack(QStringView identity, std::string_view relativePath);
    // The same from text.
    [[nodiscard]] static SnapshotTexts pack(QStringView identity, QStringView relativePath);

private:
    static SnapshotTexts packed(QStringView identity, qsizetype pathLength,
                                const std::function<void(QChar*)>& writePath);
};

} // namespace quorvel
