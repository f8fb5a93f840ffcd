/*
 * Lists an archive's entries through libarchive under limits on time, bytes read, entry count and
 * declared size. The file is opened, locked and measured first; the raw headers are then checked
 * before libarchive reads anything, and each accepted entry goes to the caller's handler. One
 * input structure is the context of the read, seek and skip callbacks and carries the descriptor,
 * the budget and the flag for a spent limit. After reading, the file is measured again, and a
 * change replaces whatever result was reached. Entries already handed over therefore count only
 * once the final result is complete.
 */
#include "extraction/ArchiveManifestBridge.h"
#include "extraction/SevenZipHeaderCheck.h"

#include <archive.h>
#include <archive_entry.h>

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

enum { QVPrecheckBytes = 256 };

/* Monotonic time keeps a change of the wall clock from stretching or cutting the time limit. */
static double QVMonotonicNow(void)
{
    struct timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return 0.0;
    return (double)now.tv_sec + (double)now.tv_nsec / 1000000000.0;
}

int QVInputIsAvailable(QVArchiveInput* input)
{
    /* The budget is tested before a read, so the total can pass it by up to one buffer before the
       next call refuses. The flag stays set, which lets QVReadArchiveManifest tell a spent limit
       from a damaged archive. */
    if (QVMonotonicNow() > input->deadline || input->bytesRead > QV_MAXIMUM_BYTES_READ) {
        input->limitReached = 1;
        return 0;
    }
    return 1;
}

static la_ssize_t QVRead(struct archive* archive, void* context, const void** buffer)
{
    (void)archive;
    QVArchiveInput* input = (QVArchiveInput*)context;
    if (!QVInputIsAvailable(input))
        return -1;
    ssize_t count;
    do {
        count = read(input->descriptor, input->buffer, sizeof input->buffer);
    } while (count < 0 && errno == EINTR);
    /* Only bytes really read use up the budget; seeking and skipping cost none, though a seek
       still checks the deadline. */
    if (count > 0)
        input->bytesRead += count;
    *buffer = input->buffer;
    return count;
}

static la_int64_t QVSeek(struct archive* archive, void* context, la_int64_t offset, int whence)
{
    (void)archive;
    QVArchiveInput* input = (QVArchiveInput*)context;
    if (!QVInputIsAvailable(input))
        return -1;
    const off_t position = lseek(input->descriptor, (off_t)offset, whence);
    /* lseek accepts positions past the end of a file, so that bound has to be checked here. */
    if (position < 0 || position > input->fileSize)
        return -1;
    return position;
}

/* Answers 0 ("cannot skip") rather than a negative count: libarchive's skip proxy keeps asking
 * for ever when a skipper returns a negative value, whereas 0 makes it fall back to ordinary
 * (budgeted) reads, which end at the file's end with a truncation error. */
static la_int64_t QVSkip(struct archive* archive, void* context, la_int64_t request)
{
    QVArchiveInput* input = (QVArchiveInput*)context;
    const off_t position = lseek(input->descriptor, 0, SEEK_CUR);
    /* A skip is done in full or not at all: at position 100 of a 150-byte file, a request for 50
       is skipped and one for 51 answers 0. */
    if (position < 0 || request < 0 || request > input->fileSize - (int64_t)position)
        return 0;
    if (QVSeek(archive, context, request, SEEK_CUR) < 0)
        return 0;
    return request;
}

int QVReadVInt(const unsigned char* bytes, size_t limit, size_t* position, uint64_t* value)
{
    uint64_t result = 0;
    size_t cursor = *position;
    for (unsigned index = 0; index < 10; ++index) {
        if (cursor >= limit)
            return 0;
        const unsigned char byte = bytes[cursor++];
        /* The tenth byte is shifted by 63, so only its lowest bit fits into 64 bits. The mask also
           refuses a continuation bit there. */
        if (index == 9 && (byte & 0xFE) != 0)
            return 0;
        /* Low groups come first: 0x96 0x01 gives 22 + (1 << 7) = 150. */
        result |= (uint64_t)(byte & 0x7F) << (7 * index);
        if ((byte & 0x80) == 0) {
            *position = cursor;
            *value = result;
            return 1;
        }
    }
    return 0;
}

static const unsigned char QVRar4Signature[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
static const unsigned char QVRar5Signature[8] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x01, 0x00};

/* Checks the main header of a RAR archive starting at offset 0. Returns 0 when the archive may be
 * read (setting *verified for RAR content), QVResultUnsafe when it is split or header-encrypted or
 * the header cannot be parsed. */
static int32_t QVPrecheckRar(int descriptor, int64_t fileSize, int* unverified)
{
    unsigned char bytes[QVPrecheckBytes];
    ssize_t count;
    do {
        /* pread leaves the file offset at 0, where libarchive's first read has to start. */
        count = pread(descriptor, bytes, sizeof bytes, 0);
    } while (count < 0 && errno == EINTR);
    if (count < 0)
        return QVResultUnsafe;
    const size_t available = (size_t)count;
    if (available < 7)
        return QVResultComplete;

    if (memcmp(bytes, QVRar4Signature, sizeof QVRar4Signature) == 0) {
        if (available < 14 || bytes[9] != 0x73 || (bytes[10] & 0x01) != 0 || (bytes[10] & 0x80) != 0)
            return QVResultUnsafe;
        *unverified = 0;
        return QVResultComplete;
    }

    if (available >= 8 && memcmp(bytes, QVRar5Signature, sizeof QVRar5Signature) == 0) {
        if (available < 13)
            return QVResultUnsafe;
        /* The size field follows the 8 signature bytes and a 4-byte checksum; the 13-byte minimum
           above guarantees its first byte. */
        size_t position = 12;
        uint64_t headerSize = 0;
        if (!QVReadVInt(bytes, available, &position, &headerSize))
            return QVResultUnsafe;
        /* The size counts from the end of its own field. Comparing it with the bytes left, rather
           than adding first, avoids overflow: with position 13 in a 20-byte file, at most 7 is
           accepted. */
        if (fileSize < (int64_t)position || headerSize > (uint64_t)(fileSize - (int64_t)position))
            return QVResultUnsafe;
        const uint64_t headerEnd = (uint64_t)position + headerSize;
        /* Fields may cross neither the header's declared end nor the bytes fetched; one that does
           fails to parse and makes the archive unsafe. */
        const size_t limit = headerEnd < available ? (size_t)headerEnd : available;
        uint64_t headerType = 0;
        uint64_t headerFlags = 0;
        uint64_t ignored = 0;
        uint64_t archiveFlags = 0;
        if (!QVReadVInt(bytes, limit, &position, &headerType) || headerType != 1)
            return QVResultUnsafe;
        if (!QVReadVInt(bytes, limit, &position, &headerFlags))
            return QVResultUnsafe;
        /* These two optional fields precede the archive flags, so each must be consumed when
           present or the flags would be read from the wrong place. */
        if ((headerFlags & 0x01) != 0 && !QVReadVInt(bytes, limit, &position, &ignored))
            return QVResultUnsafe;
        if ((headerFlags & 0x02) != 0 && !QVReadVInt(bytes, limit, &position, &ignored))
            return QVResultUnsafe;
        if (!QVReadVInt(bytes, limit, &position, &archiveFlags) || (archiveFlags & 0x03) != 0)
            return QVResultUnsafe;
        *unverified = 0;
        return QVResultComplete;
    }
    /* Without a signature at offset 0 *unverified keeps the caller's value, so QVReadEntries
       refuses the file if libarchive still recognises it as RAR. */
    return QVResultComplete;
}

static int QVIsRarFormat(int format)
{
    /* The low bits name a variant within a family and are masked off before comparing. */
    const int family = format & ARCHIVE_FORMAT_BASE_MASK;
    return family == ARCHIVE_FORMAT_RAR || family == ARCHIVE_FORMAT_RAR_V5;
}

static int32_t QVReadEntries(struct archive* reader, QVArchiveInput* input, int32_t maximumEntries,
                             int64_t maximumTotalBytes, QVEntryHandler entryHandler, void* context, int rarUnverified)
{
    /* A zero or negative maximum becomes 0, so the first entry already exceeds it. */
    const int64_t entryLimit = maximumEntries > 0 ? maximumEntries : 0;
    int64_t count = 0;
    int64_t total = 0;
    for (;;) {
        struct archive_entry* entry = NULL;
        const int status = archive_read_next_header(reader, &entry);
        if (status == ARCHIVE_EOF) {
            if (count == 0)
                return QVResultUnreadable;
            /* The call answers with a negative value when encryption is unknown or unsupported, so
               only a positive one counts. */
            return archive_read_has_encrypted_entries(reader) > 0 ? QVResultUnreadable : QVResultComplete;
        }
        /* This includes ARCHIVE_WARN, so an entry libarchive could read only in part is not
           accepted. */
        if (status != ARCHIVE_OK)
            return QVResultUnreadable;
        /* The format is known only once a header has been read, so this cannot be tested before
           the loop. */
        if (QVIsRarFormat(archive_format(reader)) && rarUnverified)
            return QVResultUnsafe;
        /* The count is tested after the next header was found: with a maximum of 3, three entries
           pass and a fourth exceeds the limit. */
        if (!QVInputIsAvailable(input) || count == entryLimit)
            return QVResultLimitExceeded;

        const char* path = archive_entry_pathname_utf8(entry);
        /* The scan stops one byte past the maximum, enough to tell 4096 bytes, which pass, from
           anything longer. */
        if (path == NULL || path[0] == '\0' || strnlen(path, QVMaximumPathBytes + 1) > QVMaximumPathBytes)
            return QVResultUnsafe;
        if (archive_entry_symlink(entry) != NULL || archive_entry_hardlink(entry) != NULL ||
            archive_entry_is_encrypted(entry))
            return QVResultUnsafe;

        const mode_t type = archive_entry_filetype(entry);
        const int isDirectory = type == AE_IFDIR;
        if (!isDirectory && !(type == AE_IFREG && archive_entry_size_is_set(entry)))
            return QVResultUnsafe;
        const int64_t size = archive_entry_size(entry);
        if (size < 0)
            return QVResultUnsafe;
        /* Subtracting avoids overflow in the sum: with 900 of 1000 bytes used, a size of 101 is
           refused. */
        if (size > maximumTotalBytes - total)
            return QVResultLimitExceeded;

        if (entryHandler(path, isDirectory, size, context) != 0)
            return QVResultUnsafe;
        total += size;
        if (archive_read_data_skip(reader) != ARCHIVE_OK)
            return QVResultUnreadable;
        ++count;
    }
}

/* The 7-Zip reader is enabled only for an archive whose header passed the check; it would also
 * accept one behind an executable stub, whose header nothing bounds. */
static int QVOpenReader(struct archive* reader, QVArchiveInput* input, int sevenZip)
{
    /* No compression filter is enabled, so an archive wrapped in another compressed stream is not
       opened. The seek callback must be registered before the open call, which starts reading. */
    return archive_read_support_filter_none(reader) == ARCHIVE_OK &&
           archive_read_support_format_zip_seekable(reader) == ARCHIVE_OK &&
           archive_read_support_format_rar(reader) == ARCHIVE_OK &&
           archive_read_support_format_rar5(reader) == ARCHIVE_OK &&
           (!sevenZip || archive_read_support_format_7zip(reader) == ARCHIVE_OK) &&
           archive_read_set_seek_callback(reader, QVSeek) == ARCHIVE_OK &&
           archive_read_open2(reader, input, NULL, QVRead, QVSkip, NULL) == ARCHIVE_OK;
}

static int32_t QVReadOpenArchive(QVArchiveInput* input, int32_t maximumEntries, int64_t maximumTotalBytes,
                                 QVEntryHandler entryHandler, void* context)
{
    struct archive* reader = archive_read_new();
    if (reader == NULL)
        return QVResultUnreadable;

    /* RAR content counts as unverified until the precheck has parsed its main header. */
    int rarUnverified = 1;
    int sevenZip = 0;
    int32_t result = QVPrecheckRar(input->descriptor, input->fileSize, &rarUnverified);
    if (result == QVResultComplete)
        result = QVPrecheckSevenZip(input->descriptor, input->fileSize, &sevenZip);
    if (result == QVResultComplete) {
        if (!QVOpenReader(reader, input, sevenZip))
            result = QVResultUnreadable;
        else
            result =
                QVReadEntries(reader, input, maximumEntries, maximumTotalBytes, entryHandler, context, rarUnverified);
    }
    /* No close callback was registered, so the descriptor stays open for the caller's second
       fstat. */
    archive_read_free(reader);
    return result;
}

static int QVSameFile(const struct stat* before, const struct stat* after)
{
    /* The change time also exposes a rewrite that afterwards put the old modification time back. */
    return before->st_size == after->st_size && before->st_mtim.tv_sec == after->st_mtim.tv_sec &&
           before->st_mtim.tv_nsec == after->st_mtim.tv_nsec && before->st_ctim.tv_sec == after->st_ctim.tv_sec &&
           before->st_ctim.tv_nsec == after->st_ctim.tv_nsec;
}

int32_t QVReadArchiveManifest(const char* path, int32_t maximumEntries, int64_t maximumTotalBytes,
                              QVEntryHandler entryHandler, void* context, double timeLimitSeconds)
{
    if (path == NULL || entryHandler == NULL)
        return QVResultUnreadable;
    /* O_NONBLOCK keeps the open from hanging on a FIFO, and O_NOFOLLOW refuses a symbolic link as
       the last path component. The type is then checked on the descriptor, so it concerns the very
       file that is read. */
    const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return QVResultUnreadable;

    struct stat before;
    if (fstat(descriptor, &before) != 0 || !S_ISREG(before.st_mode) || before.st_size <= 0) {
        close(descriptor);
        return QVResultUnreadable;
    }
    /* Does not wait for a writer holding the lock. The lock is advisory, so a program that ignores
       it can still write, which the second fstat is there to notice. */
    if (flock(descriptor, LOCK_SH | LOCK_NB) != 0) {
        close(descriptor);
        return QVResultBusy;
    }

    QVArchiveInput input;
    memset(&input, 0, sizeof input);
    input.descriptor = descriptor;
    input.fileSize = (int64_t)before.st_size;
    input.deadline = QVMonotonicNow() + timeLimitSeconds;

    int32_t result = QVReadOpenArchive(&input, maximumEntries, maximumTotalBytes, entryHandler, context);

    /* The callbacks can only report failure, which arrives as unreadable, so the real cause is
       restored here. A run that finishes after the deadline is also turned down. */
    if (QVMonotonicNow() > input.deadline || input.limitReached)
        result = QVResultLimitExceeded;
    struct stat after;
    /* Checked last so that it overrides every other result, since a file changed during reading
       makes them all meaningless. */
    if (fstat(descriptor, &after) != 0 || !QVSameFile(&before, &after))
        result = QVResultBusy;

    flock(descriptor, LOCK_UN);
    close(descriptor);
    return result;
}
