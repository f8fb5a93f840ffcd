/*
 * Builds one block of UTF-16 text per file and cuts three strings out of it that share its
 * reference count. Both pack() overloads work out the path's length, then let packed() allocate
 * once and call back to write the path in place.
 */
#include "records/SnapshotTexts.h"

#include <QStringDecoder>

#include <algorithm>

namespace quorvel {
namespace {

bool isAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

// `length` characters of `block` from `offset`, sharing its allocation.
QString slice(const QString& block, qsizetype offset, qsizetype length)
{
    // The copy only adds a reference; moving its pointer and size directly skips the detach or new
    // allocation that ordinary QString editing would bring. The range must lie inside the block.
    QString part = block;
    QString::DataPointer& data = part.data_ptr();
    data.ptr += offset;
    data.size = length;
    return part;
}

} // namespace

SnapshotTexts SnapshotTexts::pack(QStringView identity, std::string_view relativePath)
{
    // Pure ASCII paths, the common case, are widened in place; others are decoded once first.
    if (!isAscii(relativePath))
        return pack(identity, QString::fromUtf8(relativePath.data(), qsizetype(relativePath.size())));
    // One ASCII byte becomes one UTF-16 unit, so the byte count is the exact length to reserve.
    return packed(identity, qsizetype(relativePath.size()), [relativePath](QChar* out) {
        for (const char byte : relativePath)
            *out++ = QChar(char16_t(byte));
    });
}

SnapshotTexts SnapshotTexts::pack(QStringView identity, QStringView relativePath)
{
    return packed(identity, relativePath.size(),
                  [relativePath](QChar* out) { std::copy(relativePath.begin(), relativePath.end(), out); });
}

SnapshotTexts SnapshotTexts::packed(QStringView identity, qsizetype pathLength,
                                    const std::function<void(QChar*)>& writePath)
{
    // identity NUL path (NUL): QString keeps the final terminator itself.
    QString block(identity.size() + 1 + pathLength, Qt::Uninitialized);
    QChar* out = block.data();
    std::copy(identity.begin(), identity.end(), out);
    out[identity.size()] = QChar(u'\0');
    const qsizetype pathStart = identity.size() + 1;
    writePath(out + pathStart);

    // Without a slash lastIndexOf() gives -1, so the name starts at 0 and is the whole path. For
    // identity "ab" and path "x/y.z", pathStart is 3 and nameStart 2: the name is 3 characters
    // from offset 5.
    const qsizetype nameStart = QStringView(block).sliced(pathStart).lastIndexOf(u'/') + 1;
    return {slice(block, 0, identity.size()), slice(block, pathStart, pathLength),
            slice(block, pathStart + nameStart, pathLength - nameStart)};
}

} // namespace quorvel
