/*
 * Writes archives into a temporary tree, well-formed ones and ones damaged or inflated on purpose,
 * and checks the manifest or the exact error the reader returns. Most tests are tables of rows run
 * through `ArchiveManifestReader::read`; the later ones call the C bridge functions directly to
 * reach handler results, budgets and number decoding. The kind of error carries meaning
 * throughout: `limitExceeded` and `unsafeOrEncrypted` are deliberate refusals, while `unreadable`
 * also covers input that passed the early checks and then yielded nothing.
 */
#include "extraction/ArchiveManifestReader.h"
#include "extraction/ArchiveManifestBridge.h"
#include "extraction/SevenZipHeaderCheck.h"
#include "extraction/SevenZipHeaderStructure.h"
#include "support/ArchiveBuilder.h"
#include "support/TemporaryTree.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::StringLiterals;
using quorvel::test::ArchiveBuilder;
using quorvel::test::TemporaryTree;

namespace {

// Maps success to nullopt, so one table column can hold both "must be read" and a particular
// error.
std::optional<ArchiveManifestError> errorOf(const std::expected<ArchiveManifest, ArchiveManifestError>& result)
{
    return result ? std::nullopt : std::optional(result.error());
}

QString writeArchive(TemporaryTree& tree, const QString& name, const ArchiveBuilder& builder)
{
    const QString path = tree.path(name);
    const auto written = builder.write(path);
    // A non-fatal failure, because fatal assertions need a void function. The path is returned
    // anyway, and the test is already marked as failed.
    if (!written)
        ADD_FAILURE() << "cannot write " << name.toStdString() << ": " << written.error().toStdString();
    return path;
}

ArchiveBuilder smallZip()
{
    // The builder is moved out of the chained expression while its temporary still exists.
    return std::move(
        ArchiveBuilder().directory(QStringLiteral("photos/")).file(QStringLiteral("photos/a.jpg"), "12345"));
}

} // namespace

TEST(ArchiveManifestReader, readsZipAndSevenZipTablesOfContents)
{
    TemporaryTree tree;
    for (const auto format : {ArchiveBuilder::Format::zip, ArchiveBuilder::Format::sevenZip}) {
        const bool zip = format == ArchiveBuilder::Format::zip;
        SCOPED_TRACE(zip ? "zip" : "7z");
        ArchiveBuilder builder(format);
        // "photos/sub" is deliberately not added: only the file inside it mentions it. The
        // manifest must still list it as a directory, so four added items give five entries.
        builder.directory(QStringLiteral("photos"))
            .file(QStringLiteral("photos/a.jpg"), QByteArray(1000, 'a'))
            .file(QStringLiteral("photos/sub/b.txt"), QByteArray())
            .directory(QStringLiteral("photos/empty"));
        const auto manifest = ArchiveManifestReader::read(writeArchive(tree, zip ? u"x.zip"_s : u"x.7z"_s, builder));
        ASSERT_TRUE(manifest) << int(manifest.error());
        const QHash<QString, ArchiveManifestEntry> expected{
            {u"photos"_s, {u"photos"_s, true, 0}},
            {u"photos/a.jpg"_s, {u"photos/a.jpg"_s, false, 1000}},
            {u"photos/sub"_s, {u"photos/sub"_s, true, 0}},
            {u"photos/sub/b.txt"_s, {u"photos/sub/b.txt"_s, false, 0}},
            {u"photos/empty"_s, {u"photos/empty"_s, true, 0}},
        };
        EXPECT_EQ(manifest->entries(), expected);
        // Everything lies under one top folder, which the manifest reports as the root.
        EXPECT_EQ(manifest->rootDirectory(), u"photos"_s);
    }

    // A leading byte order mark is part of the name, as on disk.
    const auto marked =
        ArchiveManifestReader::read(writeArchive(tree, u"bom.zip"_s, ArchiveBuilder().file(u"\uFEFFbom.txt"_s, "b")));
    ASSERT_TRUE(marked) << int(marked.error());
    // The name must come back with U+FEFF still in front; a decoder that strips it would give a
    // name that differs from the file on disk.
    EXPECT_EQ(marked->entries().keys(), QStringList{u"\uFEFFbom.txt"_s});
}

TEST(ArchiveManifestReader, refusesWhatItCannotOpenAsAnArchive)
{
    TemporaryTree tree;
    const QString valid = writeArchive(tree, u"valid.zip"_s, smallZip());
    // The same bytes as the valid archive, yet refused below: the content alone isn't enough, the
    // file name needs an archive extension too.
    QFile::copy(valid, tree.path(u"notes.txt"_s));
    // The extension is matched without regard to case.
    QFile::copy(valid, tree.path(u"ARCHIVE.ZIP"_s));
    QFile::copy(valid, tree.path(u"Archive.7Z"_s)); // a zip under a 7z name is still recognised by content
    tree.writeFile(u"empty.zip"_s, QByteArray());
    tree.writeFile(u"garbage.rar"_s, QByteArray(5000, 'g'));
    // The target is a good archive, so the refusal in the table comes from the link itself.
    tree.makeSymbolicLink(u"link.zip"_s, valid);
    tree.makeDirectory(u"folder.zip"_s);
    {
        // A gzip-compressed tar: no decompression filter is enabled.
        const QByteArray gzipHeader = QByteArrayLiteral("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03");
        tree.writeFile(u"compressed.zip"_s, gzipHeader + QByteArray(200, '\0'));
    }

    struct Row
    {
        QString name;
        // Nullopt means that the archive must be read without error.
        std::optional<ArchiveManifestError> expected;
    };
    const Row rows[] = {
        {u"valid.zip"_s, std::nullopt},
        {u"ARCHIVE.ZIP"_s, std::nullopt},
        {u"Archive.7Z"_s, std::nullopt},
        {u"notes.txt"_s, ArchiveManifestError::unreadable},
        {u"empty.zip"_s, ArchiveManifestError::unreadable},
        {u"garbage.rar"_s, ArchiveManifestError::unreadable},
        {u"link.zip"_s, ArchiveManifestError::unreadable},
        {u"folder.zip"_s, ArchiveManifestError::unreadable},
        {u"compressed.zip"_s, ArchiveManifestError::unreadable},
        {u"missing.zip"_s, ArchiveManifestError::unreadable},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        // The last row names a file that was never created, so a missing file gives the same error
        // as a damaged one.
        EXPECT_EQ(errorOf(ArchiveManifestReader::read(tree.path(row.name))), row.expected);
    }
}

TEST(ArchiveManifestReader, refusesLinksAndEncryptedEntries)
{
    TemporaryTree tree;
    for (const auto format : {ArchiveBuilder::Format::zip, ArchiveBuilder::Format::sevenZip}) {
        const bool zip = format == ArchiveBuilder::Format::zip;
        SCOPED_TRACE(zip ? "zip" : "7z");
        ArchiveBuilder builder(format);
        // The ordinary file beside the link doesn't help: one link makes the whole archive
        // refused.
        builder.file(u"a.txt"_s).symbolicLink(u"link"_s, u"/etc/passwd"_s);
        const QString path = writeArchive(tree, zip ? u"link.zip"_s : u"link.7z"_s, builder);
        EXPECT_EQ(errorOf(ArchiveManifestReader::read(path)), ArchiveManifestError::unsafeOrEncrypted);
    }

    const auto encrypted =
        ArchiveBuilder().file(u"secret.txt"_s, "top secret").encrypted("passphrase").write(tree.path(u"enc.zip"_s));
    // Encryption support depends on how libarchive was built. This part stands last so that
    // skipping it leaves the link checks above already done.
    if (!encrypted)
        GTEST_SKIP() << "this libarchive cannot write encrypted zips: " << encrypted.error().toStdString();
    EXPECT_EQ(errorOf(ArchiveManifestReader::read(tree.path(u"enc.zip"_s))), ArchiveManifestError::unsafeOrEncrypted);
}

TEST(ArchiveManifestReader, checksRarMainHeadersBeforeReading)
{
    TemporaryTree tree;
    // Accepted as it is, so the RAR 4 rows below fail for their one change and not for the way the
    // archive is built.
    const QByteArray plain = ArchiveBuilder::rar4("hello.txt", "hello world");
    struct Row
    {
        const char* name;
        QByteArray bytes;
        std::optional<ArchiveManifestError> expected;
    };
    // The truncated RAR 4 row keeps 12 bytes: the 7-byte signature and 5 bytes of a 13-byte main
    // header. The stub row puts 2 + 65,534 = 65,536 bytes before the signature. The malformed size
    // is a run of 0xFF bytes, each saying that another follows, so the number runs past the ten
    // bytes allowed.
    const Row rows[] = {
        {"plain RAR 4", plain, std::nullopt},
        {"RAR 4 volume", ArchiveBuilder::rar4("hello.txt", "hello world", 0x0001),
         ArchiveManifestError::unsafeOrEncrypted},
        {"RAR 4 encrypted headers", ArchiveBuilder::rar4("hello.txt", "hello world", 0x0080),
         ArchiveManifestError::unsafeOrEncrypted},
        {"RAR 4 truncated main header", plain.left(12), ArchiveManifestError::unsafeOrEncrypted},
        // Self-extracting: an executable stub in front of the RAR signature.
        {"RAR 4 after a stub", QByteArray("MZ") + QByteArray(0x10000 - 2, '\0') + plain,
         ArchiveManifestError::unsafeOrEncrypted},
        {"RAR 5 volume", ArchiveBuilder::rar5MainHeader(0x01), ArchiveManifestError::unsafeOrEncrypted},
        {"RAR 5 volume number", ArchiveBuilder::rar5MainHeader(0x02), ArchiveManifestError::unsafeOrEncrypted},
        {"RAR 5 encryption header", ArchiveBuilder::rar5MainHeader(0, 4), ArchiveManifestError::unsafeOrEncrypted},
        {"RAR 5 header beyond the file", ArchiveBuilder::rar5MainHeader(0).left(14),
         ArchiveManifestError::unsafeOrEncrypted},
        {"RAR 5 malformed size", QByteArrayLiteral("\x52\x61\x72\x21\x1A\x07\x01\x00\0\0\0\0") + QByteArray(11, '\xFF'),
         ArchiveManifestError::unsafeOrEncrypted},
        // Passes the check, then holds no entry.
        {"RAR 5 bare main header", ArchiveBuilder::rar5MainHeader(0), ArchiveManifestError::unreadable},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one file name, so each writes its bytes before its own read.
        const QString path = tree.writeFile(u"test.rar"_s, row.bytes);
        const auto manifest = ArchiveManifestReader::read(path);
        EXPECT_EQ(errorOf(manifest), row.expected);
        // Only the plain archive gets here; 11 is the length of "hello world".
        if (manifest) {
            const QHash<QString, ArchiveManifestEntry> expected{{u"hello.txt"_s, {u"hello.txt"_s, false, 11}}};
            EXPECT_EQ(manifest->entries(), expected);
        }
    }
}

// Stored 7-Zip headers that declare `count` items of one kind and hold little else.
QByteArray headerDeclaringPackStreams(quint64 count)
{
    // Header, main streams, pack info (position 0, the count), sizes of one byte each.
    return QByteArrayLiteral("\x01\x04\x06") + ArchiveBuilder::sevenZipNumber(0) +
           ArchiveBuilder::sevenZipNumber(count) + '\x09' + QByteArray(qsizetype(count), '\0') +
           QByteArrayLiteral("\x00\x00\x00");
}

// Each folder takes three bytes here and one for its size, so 65,537 folders make a header of
// about 256 KiB that really contains what it declares.
QByteArray headerDeclaringFolders(quint64 count)
{
    // Unpack info with `count` folders of one copy coder each, and their sizes.
    QByteArray header = QByteArrayLiteral("\x01\x04\x07\x0B") + ArchiveBuilder::sevenZipNumber(count) + '\x00';
    for (quint64 folder = 0; folder < count; ++folder)
        header += QByteArrayLiteral("\x01\x01\x00");
    return header + '\x0C' + QByteArray(qsizetype(count), '\x01') + QByteArrayLiteral("\x00\x00\x00");
}

// The size hardly depends on the count: 20 fixed bytes, a number of at most 9 and 3 closing bytes.
// That makes it possible to declare 50,000,000 streams in at most 32 bytes.
QByteArray headerDeclaringUnpackedStreams(quint64 count)
{
    // One pack stream and one copy folder, split into `count` streams without sizes.
    return QByteArrayLiteral("\x01\x04\x06\x00\x01\x09\x00\x00\x07\x0B\x01\x00\x01\x01\x00\x0C\x00\x00\x08\x0D") +
           ArchiveBuilder::sevenZipNumber(count) + QByteArrayLiteral("\x00\x00\x00");
}

// Declares the files and ends at once, without names or other properties, so only the count itself
// can trigger the limit.
QByteArray headerDeclaringFiles(quint64 count)
{
    return QByteArrayLiteral("\x01\x05") + ArchiveBuilder::sevenZipNumber(count) + QByteArrayLiteral("\x00\x00");
}

TEST(ArchiveManifestReader, boundsSevenZipHeaderItemsBeforeReading)
{
    // libarchive keeps a structure for every item a header declares: 50,000,000 streams declared
    // in 80 bytes took 240 MB.
    TemporaryTree tree;
    // The highest count let through for pack streams, folders and unpacked streams; `items + 1`
    // must be refused.
    constexpr quint64 items = 65536;
    const QByteArray packed(16, '\0');
    const auto stored = [&](const QByteArray& header) { return ArchiveBuilder::sevenZip(packed, header); };
    struct Row
    {
        const char* name;
        QByteArray bytes;
        // Not optional, unlike in the tables above: none of these archives can be read, and the
        // rows differ in who refuses them.
        ArchiveManifestError expected;
    };
    // The rows with a compressed header show that the count is also checked after unpacking, where
    // the small file size gives no hint. The rows at the bound expect `unreadable`: an answer of
    // `limitExceeded` there would mean that the bound is one too low.
    const Row rows[] = {
        {"pack streams", stored(headerDeclaringPackStreams(items + 1)), ArchiveManifestError::limitExceeded},
        {"folders", stored(headerDeclaringFolders(items + 1)), ArchiveManifestError::limitExceeded},
        {"unpacked streams", stored(headerDeclaringUnpackedStreams(50000000)), ArchiveManifestError::limitExceeded},
        {"unpacked streams just past the bound", stored(headerDeclaringUnpackedStreams(items + 1)),
         ArchiveManifestError::limitExceeded},
        {"files", stored(headerDeclaringFiles(100000000)), ArchiveManifestError::limitExceeded},
        {"unpacked streams in a compressed header",
         ArchiveBuilder::sevenZipCompressedHeader(headerDeclaringUnpackedStreams(50000000)),
         ArchiveManifestError::limitExceeded},
        {"folders in a compressed header", ArchiveBuilder::sevenZipCompressedHeader(headerDeclaringFolders(items + 1)),
         ArchiveManifestError::limitExceeded},
        // At the bounds the check lets libarchive read them, and it finds no entry.
        {"as many unpacked streams as allowed", stored(headerDeclaringUnpackedStreams(items)),
         ArchiveManifestError::unreadable},
        {"as many folders as allowed, compressed",
         ArchiveBuilder::sevenZipCompressedHeader(headerDeclaringFolders(items)), ArchiveManifestError::unreadable},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(errorOf(ArchiveManifestReader::read(tree.writeFile(u"test.7z"_s, row.bytes))), row.expected);
    }
}

TEST(ArchiveManifestReader, boundsSevenZipHeadersBeforeReading)
{
    TemporaryTree tree;
    // Taken from the constant itself, so the rows move with it when the bound changes.
    constexpr quint64 bound = QV_MAXIMUM_SEVEN_ZIP_HEADER_BYTES;
    const QByteArray packed(4096, '\0');
    // Describes the 4,096 zero bytes as a packed header with the given unpacked sizes. Nothing is
    // really compressed, so a size can be declared freely without producing that much data.
    const auto encoded = [&](const QList<quint64>& unpackSizes) {
        return ArchiveBuilder::sevenZip(packed, ArchiveBuilder::sevenZipEncodedHeader(packed.size(), unpackSizes));
    };
    QByteArray damagedStart = encoded({1000});
    // Offset 8 follows the 6-byte signature and 2-byte version and starts the checksum of the
    // start header. One flipped bit makes it disagree with the data.
    damagedStart[8] = char(damagedStart[8] ^ 0x01);
    // Cut after 12 bytes, so the description stops before it has told where the packed header lies
    // and how large it gets.
    const QByteArray truncatedDescription =
        ArchiveBuilder::sevenZip(packed, ArchiveBuilder::sevenZipEncodedHeader(packed.size(), {1000}).left(12));
    // A complete archive from the real writer: in the stub row nothing but the bytes in front can
    // be the reason for the refusal.
    const QByteArray realArchive = [&] {
        const QString path =
            writeArchive(tree, u"real.7z"_s, ArchiveBuilder(ArchiveBuilder::Format::sevenZip).file(u"a.txt"_s));
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    struct Row
    {
        const char* name;
        QByteArray bytes;
        ArchiveManifestError expected;
    };
    // The two-folder row needs the sizes to be added up: with a bound of 100 it would declare 51
    // and 50, each allowed alone but 101 together. This relies on the bound being even. In the
    // stored rows the third argument replaces the declared header size while only two bytes are
    // there, so the check has to judge the declaration.
    const Row rows[] = {
        {"compressed header unpacking to 1 TiB", encoded({quint64(1) << 40}), ArchiveManifestError::limitExceeded},
        {"compressed header unpacking past the bound", encoded({bound + 1}), ArchiveManifestError::limitExceeded},
        {"two folders together past the bound", encoded({bound / 2 + 1, bound / 2}),
         ArchiveManifestError::limitExceeded},
        {"stored header past the bound", ArchiveBuilder::sevenZip(packed, QByteArrayLiteral("\x01\x00"), bound + 1),
         ArchiveManifestError::limitExceeded},
        // Passes the check; the packed bytes are no LZMA stream.
        {"compressed header at the bound", encoded({bound}), ArchiveManifestError::unreadable},
        {"damaged start header", damagedStart, ArchiveManifestError::unreadable},
        {"header beyond the file", ArchiveBuilder::sevenZip(packed, QByteArrayLiteral("\x01\x00"), 3),
         ArchiveManifestError::unreadable},
        {"truncated compressed header description", truncatedDescription, ArchiveManifestError::unreadable},
        // Behind an executable stub the header would go unchecked, so it is not read as 7-Zip.
        {"behind a stub", QByteArray("MZ") + QByteArray(0x30000 - 2, '\0') + realArchive,
         ArchiveManifestError::unreadable},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each archive replaces the previous one under the same name, as the reader goes by the
        // extension and needs ".7z" here.
        EXPECT_EQ(errorOf(ArchiveManifestReader::read(tree.writeFile(u"test.7z"_s, row.bytes))), row.expected);
    }
}

TEST(ArchiveManifestReader, readsSevenZipArchivesWithLargeHeaders)
{
    // 2,000 entries with long names: a header of several hundred KiB, stored or compressed with
    // LZMA (the writer's choice for the header unless the content uses LZMA2).
    TemporaryTree tree;
    // The counterpart to the limits above: large but honest headers must still get through,
    // however the writer stored them.
    for (const char* method : {"store", "lzma1", "lzma2", "deflate"}) {
        SCOPED_TRACE(method);
        ArchiveBuilder builder(ArchiveBuilder::Format::sevenZip);
        builder.compression(method);
        for (int index = 0; index < 2000; ++index)
            builder.file(QStringLiteral("folder/%1-%2").arg(index).arg(QString(200, u'n')), "x");
        const auto manifest = ArchiveManifestReader::read(writeArchive(tree, u"many.7z"_s, builder));
        ASSERT_TRUE(manifest) << int(manifest.error());
        // The 2,000 files and "folder", which was never added and comes only from their paths.
        EXPECT_EQ(manifest->entries().size(), 2001);
    }
}

TEST(ArchiveManifestReader, boundsEntryCountAndDeclaredSize)
{
    TemporaryTree tree;
    // The last count allowed and the first one refused, so a limit that is off by one fails on one
    // side.
    for (const int count : {10000, 10001}) {
        SCOPED_TRACE(count);
        ArchiveBuilder builder;
        builder.stored();
        for (int index = 0; index < count; ++index)
            builder.file(QStringLiteral("f%1").arg(index), "x");
        const auto manifest =
            ArchiveManifestReader::read(writeArchive(tree, QStringLiteral("n%1.zip").arg(count), builder));
        if (count == 10000) {
            ASSERT_TRUE(manifest);
            EXPECT_EQ(manifest->entries().size(), 10000);
        } else {
            EXPECT_EQ(errorOf(manifest), ArchiveManifestError::limitExceeded);
        }
    }

    // Five entries of 4,000,000,000 bytes stay within 20 GiB; a sixth goes past it.
    QList<ArchiveBuilder::DeclaredZipEntry> huge;
    // Five entries declare 20,000,000,000 bytes, below the 21,474,836,480 of 20 GiB; six declare
    // 24,000,000,000.
    for (int index = 0; index < 6; ++index)
        huge.append({QByteArray("big") + QByteArray::number(index), 0, 4000000000u});
    const QString within = tree.writeFile(u"within.zip"_s, ArchiveBuilder::zipDeclaring(huge.mid(0, 5)));
    const QString beyond = tree.writeFile(u"beyond.zip"_s, ArchiveBuilder::zipDeclaring(huge));
    const auto withinManifest = ArchiveManifestReader::read(within);
    ASSERT_TRUE(withinManifest) << int(withinManifest.error());
    // 4,000,000,000 doesn't fit a signed 32-bit integer, so this also shows that the size isn't
    // narrowed on its way into the manifest.
    EXPECT_EQ(withinManifest->entries().value(u"big4"_s).size, 4000000000u);
    EXPECT_EQ(errorOf(ArchiveManifestReader::read(beyond)), ArchiveManifestError::limitExceeded);
}

TEST(ArchiveManifestReader, refusesEntriesDeclaringDataBeyondTheFile)
{
    // The stored data of the entry would end past the end of the file: skipping it must fail
    // cleanly instead of spinning.
    TemporaryTree tree;
    const QByteArray complete = ArchiveBuilder::rar4("a.txt", QByteArray(100000, 'a'));
    // Half of the 100,000 data bytes are cut off. The headers in front stay whole, so the entry is
    // found and only its data is short.
    const QString path = tree.writeFile(u"truncated.rar"_s, complete.left(complete.size() - 50000));
    EXPECT_EQ(errorOf(ArchiveManifestReader::read(path)), ArchiveManifestError::unreadable);
}

TEST(ArchiveManifestReader, reportsBusyWhileAWriterHoldsTheFile)
{
    TemporaryTree tree;
    const QString path = writeArchive(tree, u"download.zip"_s, smallZip());
    // flock belongs to the open file description, so a second open of the same file conflicts with
    // this lock even within one process. Read access is enough to take it.
    const int writer = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(errorOf(ArchiveManifestReader::read(path)), ArchiveManifestError::busy);
    // Converts the lock already held from exclusive to shared, on the same descriptor. The read
    // that was refused a moment ago must then succeed.
    ASSERT_EQ(::flock(writer, LOCK_SH | LOCK_NB), 0); // readers do not exclude each other
    EXPECT_TRUE(ArchiveManifestReader::read(path));
    ::close(writer);
}

TEST(ArchiveManifestReader, reportsBusyWhenTheArchiveGrowsDuringTheRead)
{
    TemporaryTree tree;
    const QString path = writeArchive(tree, u"growing.zip"_s, ArchiveBuilder().file(u"a"_s).file(u"b"_s));
    // The handler has no captures, so that it converts to a plain function pointer; its state
    // travels through the `void*` argument instead.
    struct Context
    {
        QString path;
        int delivered = 0;
    } context{path};
    const auto appendOnFirstEntry = [](const char*, int32_t, int64_t, void* raw) -> int32_t {
        auto* state = static_cast<Context*>(raw);
        // Appends only during the first entry, when the read is already under way. If the append
        // fails, the handler refuses the entry and the test sees a result other than busy.
        if (state->delivered++ == 0) {
            QFile file(state->path);
            if (!file.open(QIODevice::Append) || file.write("more") != 4)
                return 1;
        }
        return 0;
    };
    EXPECT_EQ(
        QVReadArchiveManifest(QFile::encodeName(path).constData(), 10000, 1000000, appendOnFirstEntry, &context, 5.0),
        QVResultBusy);
    // Both entries were handed over although the result is busy. A caller must therefore not rely
    // on delivered entries until the final result says the read was complete.
    EXPECT_EQ(context.delivered, 2);
}

TEST(ArchiveManifestReader, stopsWhenTheHandlerRefusesOrTheBudgetIsSpent)
{
    TemporaryTree tree;
    const QString path = writeArchive(tree, u"a.zip"_s, ArchiveBuilder().file(u"a"_s).file(u"b"_s));
    const QByteArray encoded = QFile::encodeName(path);
    const auto accept = [](const char*, int32_t, int64_t, void*) -> int32_t { return 0; };
    const auto refuse = [](const char*, int32_t, int64_t, void*) -> int32_t { return 1; };
    // The baseline that succeeds; each call after it changes a single argument, so the result can
    // be traced to that one.
    EXPECT_EQ(QVReadArchiveManifest(encoded.constData(), 10, 100, accept, nullptr, 5.0), QVResultComplete);
    // A refusal by the handler is reported as unsafe and not as a limit.
    EXPECT_EQ(QVReadArchiveManifest(encoded.constData(), 10, 100, refuse, nullptr, 5.0), QVResultUnsafe);
    // No entry is allowed, so the first one already goes over.
    EXPECT_EQ(QVReadArchiveManifest(encoded.constData(), 0, 100, accept, nullptr, 5.0), QVResultLimitExceeded);
    // The two files' default content comes to more than seven bytes but stays within the 100 of
    // the baseline.
    EXPECT_EQ(QVReadArchiveManifest(encoded.constData(), 10, 7, accept, nullptr, 5.0), QVResultLimitExceeded);
    // A negative time budget is spent before the read begins.
    EXPECT_EQ(QVReadArchiveManifest(encoded.constData(), 10, 100, accept, nullptr, -1.0), QVResultLimitExceeded);
}

TEST(ArchiveManifestReader, decodesRarVariableLengthIntegers)
{
    struct Row
    {
        QByteArray bytes;
        // Number of bytes the decoder may look at, which can be fewer than the row holds.
        size_t limit;
        bool ok;
        quint64 value;
        // Position after the call; a failed read must leave it at 0.
        size_t consumed;
    };
    // Each byte gives seven bits, lowest first, and its top bit says that another follows. AC 02
    // is 0x2C + (2 << 7) = 44 + 256 = 300, and the 0x55 behind it stays unread. Nine bytes fill 63
    // bits, so a tenth has room for one more bit only.
    const Row rows[] = {
        {QByteArrayLiteral("\x00"), 1, true, 0, 1},
        {QByteArrayLiteral("\x7F"), 1, true, 127, 1},
        {QByteArrayLiteral("\x80\x01"), 2, true, 128, 2},
        {QByteArrayLiteral("\xAC\x02\x55"), 3, true, 300, 2},
        {QByteArrayLiteral("\x80\x01"), 1, false, 0, 0}, // runs into the limit
        {QByteArray(9, '\xFF') + QByteArrayLiteral("\x01"), 10, true, ~quint64(0), 10},
        {QByteArray(9, '\xFF') + QByteArrayLiteral("\x02"), 10, false, 0, 0},  // 10th byte above bit 0
        {QByteArray(10, '\x80') + QByteArrayLiteral("\x00"), 11, false, 0, 0}, // more than 10 bytes
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bytes.toHex().toStdString());
        size_t position = 0;
        // Starts with a value no row expects, so a decoder that reports success without storing a
        // result is caught.
        uint64_t value = 12345;
        const int ok =
            QVReadVInt(reinterpret_cast<const unsigned char*>(row.bytes.constData()), row.limit, &position, &value);
        EXPECT_EQ(ok != 0, row.ok);
        // Compared for failed rows too, so a caller can count on the position being unchanged
        // after an error.
        EXPECT_EQ(position, row.consumed);
        if (row.ok) {
            EXPECT_EQ(value, row.value);
        }
    }
}

TEST(ArchiveManifestReader, decodesSevenZipNumbers)
{
    struct Row
    {
        QByteArray bytes;
        size_t limit;
        bool ok;
        quint64 value;
        size_t consumed;
    };
    // The leading one bits of the first byte count the bytes that follow, which are little-endian;
    // the bits left over go on top. C1 has two leading ones and a leftover 1, so C1 02 03 is
    // 0x10000 + 0x0302 = 0x10302. FE has seven and FF eight, and neither leaves any bits for the
    // value.
    const Row rows[] = {
        {QByteArrayLiteral("\x00"), 1, true, 0, 1},
        {QByteArrayLiteral("\x7F"), 1, true, 127, 1},
        {QByteArrayLiteral("\x80\xB1"), 2, true, 177, 2},
        {QByteArrayLiteral("\x81\x02"), 2, true, 0x102, 2},
        {QByteArrayLiteral("\xC1\x02\x03"), 3, true, 0x10302, 3},
        {QByteArrayLiteral("\xFE\x01\x02\x03\x04\x05\x06\x07"), 8, true, 0x07060504030201, 8},
        {QByteArrayLiteral("\xFF") + QByteArray(8, '\xFF'), 9, true, ~quint64(0), 9},
        {QByteArrayLiteral("\x80\x01"), 1, false, 0, 0},                     // runs into the limit
        {QByteArrayLiteral("\xFF") + QByteArray(7, '\xFF'), 8, false, 0, 0}, // one byte short
        {QByteArray(), 0, false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bytes.toHex().toStdString());
        size_t position = 0;
        uint64_t value = 12345;
        const int ok = QVReadSevenZipNumber(reinterpret_cast<const unsigned char*>(row.bytes.constData()), row.limit,
                                            &position, &value);
        // Any non-zero return counts as success, so only that is compared and not the exact
        // number.
        EXPECT_EQ(ok != 0, row.ok);
        EXPECT_EQ(position, row.consumed);
        if (row.ok) {
            EXPECT_EQ(value, row.value);
        }
    }
    // The writer's shortest forms read back.
    for (const quint64 value : {quint64(0), quint64(127), quint64(128), quint64(1) << 20, quint64(1) << 40,
                                (quint64(1) << 56) - 1, quint64(1) << 56, ~quint64(0)}) {
        // The values sit at the edges of the encoding: 127 is the last to fit one byte and 128 the
        // first to need two, 2^56 - 1 the last to fit eight and 2^56 the first to need nine.
        SCOPED_TRACE(value);
        const QByteArray bytes = ArchiveBuilder::sevenZipNumber(value);
        size_t position = 0;
        uint64_t decoded = 0;
        ASSERT_TRUE(QVReadSevenZipNumber(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                         size_t(bytes.size()), &position, &decoded));
        EXPECT_EQ(decoded, value);
        // The whole encoding must be used up; a decoder that stops early could still get small
        // values right.
        EXPECT_EQ(position, size_t(bytes.size()));
    }
}
