/*
 * Makes archives for tests in two ways. The chained calls only record entries and options, which
 * write() later replays through libarchive into a zip or 7z file. The other functions assemble
 * zip, RAR and 7z bytes by hand, with sizes, flags or header types taken straight from the caller.
 * These fill each header in its own buffer first, because the checksums, lengths and offsets
 * stored around it depend on its finished bytes.
 */
#include "support/ArchiveBuilder.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>
#include <lzma.h>

#include <sys/stat.h>

#include <memory>

namespace quorvel::test {

namespace {

struct ArchiveWriterDeleter
{
    // Freeing also closes an archive that is still open, so an early return from write() leaks no
    // handle, though a partly written file can stay on disk.
    void operator()(struct archive* writer) const { archive_write_free(writer); }
};
struct EntryDeleter
{
    void operator()(struct archive_entry* entry) const { archive_entry_free(entry); }
};

// libarchive returns null when it has recorded no error, hence the fallback. The text is copied
// into the QString, so it outlives the writer it came from.
QString errorText(struct archive* writer)
{
    const char* text = archive_error_string(writer);
    return text ? QString::fromUtf8(text) : QStringLiteral("unknown libarchive error");
}

// Writes exactly `width` bytes, lowest first, and drops any higher ones silently: 0x12345 with
// width 2 becomes 45 23.
void appendLittleEndian(QByteArray& bytes, quint64 value, int width)
{
    for (int index = 0; index < width; ++index)
        bytes.append(static_cast<char>((value >> (8 * index)) & 0xFF));
}

// Variable-length integer of RAR 5: seven bits per byte, lowest group first, with the top bit set
// while more bytes follow. 300 becomes AC 02.
void appendVInt(QByteArray& bytes, quint64 value)
{
    // Testing at the end makes zero still produce one byte, 00.
    do {
        quint8 byte = value & 0x7F;
        value >>= 7;
        if (value != 0)
            byte |= 0x80;
        bytes.append(static_cast<char>(byte));
    } while (value != 0);
}

// A RAR 4 block: CRC16 (low half of the CRC32 of everything after it), then the rest.
QByteArray rar4Block(const QByteArray& afterCrc)
{
    QByteArray block;
    appendLittleEndian(block, ArchiveBuilder::crc32(afterCrc) & 0xFFFF, 2);
    return block + afterCrc;
}

} // namespace

// Entries are written in the order they were added, and neither repeated paths nor missing parent
// directories are checked here.
ArchiveBuilder& ArchiveBuilder::file(const QString& path, const QByteArray& contents)
{
    m_items.append(Item{Item::Kind::file, path, contents, static_cast<quint64>(contents.size()), {}});
    return *this;
}

// Only the size is kept. write() produces the bytes piece by piece, so a huge entry costs no
// matching memory in the test.
ArchiveBuilder& ArchiveBuilder::generatedFile(const QString& path, quint64 size)
{
    m_items.append(Item{Item::Kind::generatedFile, path, {}, size, {}});
    return *this;
}

ArchiveBuilder& ArchiveBuilder::directory(const QString& path)
{
    m_items.append(Item{Item::Kind::directory, path, {}, 0, {}});
    return *this;
}

ArchiveBuilder& ArchiveBuilder::symbolicLink(const QString& path, const QString& target)
{
    m_items.append(Item{Item::Kind::symbolicLink, path, {}, 0, target});
    return *this;
}

ArchiveBuilder& ArchiveBuilder::stored()
{
    m_stored = true;
    return *this;
}

// The name goes to libarchive unchecked, so an unsupported method shows up only as an error from
// write(). An empty name means the option is not set.
ArchiveBuilder& ArchiveBuilder::compression(const QByteArray& method)
{
    m_compression = method;
    return *this;
}

ArchiveBuilder& ArchiveBuilder::encrypted(const QByteArray& passphrase)
{
    m_passphrase = passphrase;
    return *this;
}

// Changes nothing in the builder, so the same one can be written again. Each failure returns
// libarchive's text, which is read before the writer is freed on return.
std::expected<void, QString> ArchiveBuilder::write(const QString& path) const
{
    std::unique_ptr<struct archive, ArchiveWriterDeleter> writer(archive_write_new());
    struct archive* raw = writer.get();
    const bool zip = m_format == Format::zip;
    // The format comes first because the options below are addressed to it by its name.
    if ((zip ? archive_write_set_format_zip(raw) : archive_write_set_format_7zip(raw)) != ARCHIVE_OK)
        return std::unexpected(errorText(raw));
    if (m_stored &&
        archive_write_set_options(raw, zip ? "zip:compression=store" : "7zip:compression=store") != ARCHIVE_OK)
        return std::unexpected(errorText(raw));
    // Sets the same option as stored() and runs after it, so a named method wins when both were
    // asked for.
    if (!m_compression.isEmpty() &&
        archive_write_set_options(
            raw, (QByteArray(zip ? "zip" : "7zip") + ":compression=" + m_compression).constData()) != ARCHIVE_OK)
        return std::unexpected(errorText(raw));
    if (!m_passphrase.isEmpty()) {
        // Encryption is available for zip only; a passphrase on a 7z builder makes write() fail
        // before the file is opened.
        if (!zip || archive_write_set_options(raw, "zip:encryption=zipcrypt") != ARCHIVE_OK ||
            archive_write_set_passphrase(raw, m_passphrase.constData()) != ARCHIVE_OK)
            return std::unexpected(errorText(raw));
    }
    if (archive_write_open_filename(raw, QFile::encodeName(path).constData()) != ARCHIVE_OK)
        return std::unexpected(errorText(raw));

    // One block of 1 MiB serves all generated files. An entry of 2,621,440 bytes takes two full
    // blocks and a last piece of 524,288.
    const QByteArray chunk(1 << 20, 'q');
    for (const Item& item : m_items) {
        std::unique_ptr<struct archive_entry, EntryDeleter> entry(archive_entry_new());
        archive_entry_set_pathname_utf8(entry.get(), item.path.toUtf8().constData());
        // A constant time keeps entry times equal from one run to the next.
        archive_entry_set_mtime(entry.get(), 1700000000, 0);
        switch (item.kind) {
        case Item::Kind::file:
        case Item::Kind::generatedFile:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_perm(entry.get(), 0644);
            // The size has to be known before the header is written, and the data that follows
            // must add up to it.
            archive_entry_set_size(entry.get(), static_cast<la_int64_t>(item.size));
            break;
        case Item::Kind::directory:
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            archive_entry_set_perm(entry.get(), 0755);
            archive_entry_set_size(entry.get(), 0);
            break;
        case Item::Kind::symbolicLink:
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_perm(entry.get(), 0777);
            archive_entry_set_symlink_utf8(entry.get(), item.target.toUtf8().constData());
            archive_entry_set_size(entry.get(), 0);
            break;
        }
        // libarchive's codes fall with severity, so this accepts a warning and stops only at a
        // failed or fatal header.
        if (archive_write_header(raw, entry.get()) < ARCHIVE_WARN)
            return std::unexpected(errorText(raw));
        if (item.kind == Item::Kind::file && !item.contents.isEmpty() &&
            archive_write_data(raw, item.contents.constData(), static_cast<size_t>(item.contents.size())) < 0)
            return std::unexpected(errorText(raw));
        if (item.kind == Item::Kind::generatedFile) {
            for (quint64 written = 0; written < item.size;) {
                const auto piece = static_cast<size_t>(std::min<quint64>(item.size - written, chunk.size()));
                if (archive_write_data(raw, chunk.constData(), piece) < 0)
                    return std::unexpected(errorText(raw));
                written += piece;
            }
        }
    }
    // Closing writes the directory at the end of the archive, so it can fail after every entry
    // succeeded. Left to the deleter, that result would be lost.
    if (archive_write_close(raw) != ARCHIVE_OK)
        return std::unexpected(errorText(raw));
    return {};
}

// Builds a zip of headers alone: no file data follows any local header, whatever sizes the entry
// declares. Sizes are cut to 32 bits and the entry count to 16, as no zip64 records are written.
QByteArray ArchiveBuilder::zipDeclaring(const QList<DeclaredZipEntry>& entries)
{
    // Zip keeps the Unix mode in the upper half of the external attributes: octal 100644 is
    // 0x81A4, giving 0x81A40000.
    constexpr quint64 regularFileAttributes = quint64(S_IFREG | 0644) << 16;
    QByteArray local;
    QByteArray central;
    for (const DeclaredZipEntry& entry : entries) {
        // Must be taken before the local header is appended, since the central record points to
        // its start. A local header is 30 bytes plus the name, so after a first entry named "a"
        // the second starts at 31.
        const auto offset = static_cast<quint64>(local.size());
        appendLittleEndian(local, 0x04034b50, 4);
        appendLittleEndian(local, 20, 2); // version needed
        appendLittleEndian(local, 0, 2);  // flags
        appendLittleEndian(local, 8, 2);  // deflate
        appendLittleEndian(local, 0, 2);  // time
        // DOS date 1980-01-01: year 0, month 1 shifted left by 5, plus day 1. A zero here would
        // mean month 0 and day 0.
        appendLittleEndian(local, 0x21, 2);
        appendLittleEndian(local, 0, 4); // CRC32
        appendLittleEndian(local, entry.compressedSize, 4);
        appendLittleEndian(local, entry.uncompressedSize, 4);
        appendLittleEndian(local, static_cast<quint64>(entry.name.size()), 2);
        appendLittleEndian(local, 0, 2);
        local.append(entry.name);

        appendLittleEndian(central, 0x02014b50, 4);
        appendLittleEndian(central, 0x031E, 2); // made on Unix
        appendLittleEndian(central, 20, 2);
        appendLittleEndian(central, 0, 2);
        appendLittleEndian(central, 8, 2);
        appendLittleEndian(central, 0, 2);
        appendLittleEndian(central, 0x21, 2);
        appendLittleEndian(central, 0, 4);
        appendLittleEndian(central, entry.compressedSize, 4);
        appendLittleEndian(central, entry.uncompressedSize, 4);
        appendLittleEndian(central, static_cast<quint64>(entry.name.size()), 2);
        appendLittleEndian(central, 0, 2); // extra
        appendLittleEndian(central, 0, 2); // comment
        appendLittleEndian(central, 0, 2); // disk
        appendLittleEndian(central, 0, 2); // internal attributes
        appendLittleEndian(central, regularFileAttributes, 4);
        appendLittleEndian(central, offset, 4);
        central.append(entry.name);
    }
    QByteArray end;
    appendLittleEndian(end, 0x06054b50, 4);
    appendLittleEndian(end, 0, 2);
    appendLittleEndian(end, 0, 2);
    appendLittleEndian(end, static_cast<quint64>(entries.size()), 2);
    appendLittleEndian(end, static_cast<quint64>(entries.size()), 2);
    appendLittleEndian(end, static_cast<quint64>(central.size()), 4);
    // The central directory starts right after the local headers, so their total length is its
    // offset.
    appendLittleEndian(end, static_cast<quint64>(local.size()), 4);
    appendLittleEndian(end, 0, 2);
    return local + central + end;
}

// Builds a complete archive with one stored file: signature, main block, file block with its data,
// end block. `mainFlags` is written as given and changes nothing else in the layout.
QByteArray ArchiveBuilder::rar4(const QByteArray& name, const QByteArray& contents, quint16 mainFlags)
{
    QByteArray archive = QByteArrayLiteral("\x52\x61\x72\x21\x1A\x07\x00");

    QByteArray main;
    main.append(char(0x73));
    appendLittleEndian(main, mainFlags, 2);
    // Header sizes include the two CRC bytes that rar4Block() puts in front: 2 + 1 type + 2 flags
    // + 2 size + 6 reserved = 13.
    appendLittleEndian(main, 13, 2);
    appendLittleEndian(main, 0, 6); // reserved
    archive += rar4Block(main);

    QByteArray header;
    header.append(char(0x74));
    appendLittleEndian(header, 0x8000, 2); // data size follows the header
    // 32 is the fixed part of the file header, CRC included, so adding or removing a field below
    // must change it. A five-byte name gives 37.
    appendLittleEndian(header, static_cast<quint64>(32 + name.size()), 2);
    appendLittleEndian(header, static_cast<quint64>(contents.size()), 4); // packed
    appendLittleEndian(header, static_cast<quint64>(contents.size()), 4); // unpacked
    header.append(char(3));                                               // Unix
    appendLittleEndian(header, crc32(contents), 4);
    appendLittleEndian(header, 0x00210000, 4); // 1980-01-01
    header.append(char(20));                   // version to extract
    header.append(char(0x30));                 // stored
    appendLittleEndian(header, static_cast<quint64>(name.size()), 2);
    appendLittleEndian(header, S_IFREG | 0644, 4);
    header.append(name);
    // The contents stay outside the block's CRC, which covers the header only; they have their own
    // CRC32 inside it.
    archive += rar4Block(header) + contents;

    QByteArray end;
    end.append(char(0x7B));
    appendLittleEndian(end, 0x4000, 2);
    appendLittleEndian(end, 7, 2);
    return archive + rar4Block(end);
}

// Yields the signature and one header, with nothing after it. The type is a parameter, so a caller
// can put another header kind in the main header's place.
QByteArray ArchiveBuilder::rar5MainHeader(quint64 archiveFlags, quint64 headerType)
{
    QByteArray body;
    appendVInt(body, headerType);
    appendVInt(body, 0); // header flags
    appendVInt(body, archiveFlags);
    QByteArray sized;
    // The length counts the body only, while the CRC below covers the length as well. With type 1
    // and flags 0 the body is three bytes and the checked part is 03 01 00 00.
    appendVInt(sized, static_cast<quint64>(body.size()));
    sized += body;
    QByteArray archive = QByteArrayLiteral("\x52\x61\x72\x21\x1A\x07\x01\x00");
    appendLittleEndian(archive, crc32(sized), 4);
    return archive + sized;
}

// Joins the 32-byte start of a 7z file with the packed data and the header after it. A declared
// size replaces only the number written; the checksum still covers the real `nextHeader`.
QByteArray ArchiveBuilder::sevenZip(const QByteArray& packed, const QByteArray& nextHeader,
                                    std::optional<quint64> declaredHeaderSize)
{
    QByteArray startHeader;
    // The next header's position is counted from the end of those 32 bytes, so it equals the
    // length of the packed data.
    appendLittleEndian(startHeader, static_cast<quint64>(packed.size()), 8);
    appendLittleEndian(startHeader, declaredHeaderSize.value_or(static_cast<quint64>(nextHeader.size())), 8);
    appendLittleEndian(startHeader, crc32(nextHeader), 4);
    QByteArray archive = QByteArrayLiteral("7z\xBC\xAF\x27\x1C\x00\x04");
    appendLittleEndian(archive, crc32(startHeader), 4);
    return archive + startHeader + packed + nextHeader;
}

// Describes a packed header with one folder per unpack size, all over a single packed stream. The
// sizes come after all the folders, in the same order.
QByteArray ArchiveBuilder::sevenZipEncodedHeader(quint64 packedSize, const QList<quint64>& unpackSizes)
{
    // Encoded header; pack info (position 0, one stream, its size); unpack info with its folders.
    QByteArray header = QByteArrayLiteral("\x17\x06") + sevenZipNumber(0) + sevenZipNumber(1) + '\x09' +
                        sevenZipNumber(packedSize) + '\x00' + QByteArrayLiteral("\x07\x0B") +
                        sevenZipNumber(static_cast<quint64>(unpackSizes.size())) + '\x00';
    for (qsizetype folder = 0; folder < unpackSizes.size(); ++folder) {
        // One coder: a three-byte method ID (LZMA) with five property bytes.
        header += sevenZipNumber(1) + QByteArrayLiteral("\x23\x03\x01\x01") + sevenZipNumber(5) +
                  QByteArrayLiteral("\x5D\x00\x00\x01\x00");
    }
    header += '\x0C';
    for (const quint64 size : unpackSizes)
        header += sevenZipNumber(size);
    return header + QByteArrayLiteral("\x00\x00");
}

QByteArray ArchiveBuilder::sevenZipCompressedHeader(const QByteArray& header)
{
    // The options the description's property bytes declare: lc 3, lp 0, pb 2, 64 KiB dictionary.
    lzma_options_lzma options{};
    // The preset fills the whole structure, so it must run before the single settings are
    // replaced.
    lzma_lzma_preset(&options, 6);
    options.dict_size = 65536;
    options.lc = 3;
    options.lp = 0;
    options.pb = 2;
    const lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    // Leaves room for data that does not shrink: a 1000-byte header gets 5596 bytes. If that were
    // still too small, encoding would fail and the result would be empty.
    QByteArray packed(header.size() + header.size() / 2 + 4096, Qt::Uninitialized);
    size_t written = 0;
    // Raw encoding stores no settings in the output. A decoder learns them only from the property
    // bytes in sevenZipEncodedHeader(), so the two must change together.
    if (lzma_raw_buffer_encode(filters, nullptr, reinterpret_cast<const uint8_t*>(header.constData()),
                               size_t(header.size()), reinterpret_cast<uint8_t*>(packed.data()), &written,
                               size_t(packed.size())) != LZMA_OK)
        return {};
    packed.truncate(qsizetype(written));
    return sevenZip(packed, sevenZipEncodedHeader(quint64(packed.size()), {quint64(header.size())}));
}

QByteArray ArchiveBuilder::sevenZipNumber(quint64 value)
{
    // With n bytes after the first, the first byte has n leading one bits and 7 - n value bits.
    int extraBytes = 0;
    // Each extra byte adds seven value bits, up to eight extra bytes for a full 64-bit value. 127
    // needs none, 128 needs one.
    while (extraBytes < 8 && value >> (7 * extraBytes + 7) != 0)
        ++extraBytes;
    QByteArray bytes;
    // The highest bits share the first byte with the length mark. For 300 there is one extra byte,
    // high is 1, and the result is 81 2C. With eight extra bytes the shift would be by 64, which
    // is undefined, so that case is split off.
    const quint64 high = extraBytes < 8 ? value >> (8 * extraBytes) : 0;
    bytes.append(static_cast<char>(((0xFF00u >> extraBytes) & 0xFF) | high));
    appendLittleEndian(bytes, value, extraBytes);
    return bytes;
}

// The usual CRC-32 of zip, worked out bit by bit without a table. Empty input gives 0.
quint32 ArchiveBuilder::crc32(QByteArrayView bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<quint8>(byte);
        // The subtraction turns the lowest bit into a mask of all ones or all zeros, so the
        // polynomial is applied only when that bit is set.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace quorvel::test
