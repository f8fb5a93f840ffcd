/*
 * Walks a 7-Zip header from front to back, keeping counts and a few details of the first folder
 * and skipping the rest. Small readers move a shared cursor and return 0 rather than pass its
 * limit; the section readers turn that into QVResultUnreadable, and too large a count into
 * QVResultLimitExceeded. Sections must come in their fixed order, because each later one relies on
 * what an earlier one stored: the substreams need the folder count and the folder CRC flags from
 * the unpack info. Counts are checked against the limit before they index an array.
 */
#include "extraction/SevenZipHeaderStructure.h"

#include "extraction/ArchiveManifestBridge.h"

#include <string.h>

enum {
    /* Far above what any coder uses; keeps the stream counts of a folder small. */
    QVSevenZipMaximumCoderCount = 64,
};

enum {
    QVSevenZipEnd = 0x00,
    QVSevenZipArchiveProperties = 0x02,
    /* This value and the next must stay adjacent, as QVCheckSevenZipHeader steps from one to the
       other in a loop. */
    QVSevenZipAdditionalStreamsInfo = 0x03,
    QVSevenZipMainStreamsInfo = 0x04,
    QVSevenZipFilesInfo = 0x05,
    QVSevenZipPackInfo = 0x06,
    QVSevenZipUnpackInfo = 0x07,
    QVSevenZipSubStreamsInfo = 0x08,
    QVSevenZipSize = 0x09,
    QVSevenZipCrc = 0x0A,
    QVSevenZipFolder = 0x0B,
    QVSevenZipCodersUnpackSize = 0x0C,
    QVSevenZipUnpackStreamCount = 0x0D,
};

int QVReadSevenZipNumber(const unsigned char* bytes, size_t limit, size_t* position, uint64_t* value)
{
    /* Works on a copy, so *position and *value stay unchanged when the number is truncated. */
    size_t cursor = *position;
    if (cursor >= limit)
        return 0;
    const unsigned char first = bytes[cursor++];
    unsigned extraBytes = 0;
    unsigned char mask = 0x80;
    /* Counts the leading one bits and leaves the mask on the first zero bit. For 0xFF the mask is
       shifted out to zero and eight bytes follow. */
    while (extraBytes < 8 && (first & mask) != 0) {
        ++extraBytes;
        mask >>= 1;
    }
    if (limit - cursor < extraBytes)
        return 0;
    uint64_t result = 0;
    for (unsigned index = 0; index < extraBytes; ++index)
        result |= (uint64_t)bytes[cursor++] << (8 * index);
    /* The bits below that zero bit are the highest part of the number. For 0x81 0x02, one byte
       follows, giving 0x02, and the remaining bit 0x01 is shifted by 8, so the result is 0x102, or
       258. With eight extra bytes the first byte holds no value bits, and a shift by 64 would be
       undefined. */
    if (extraBytes < 8)
        result |= (uint64_t)(first & (mask - 1)) << (8 * extraBytes);
    *position = cursor;
    *value = result;
    return 1;
}

static int QVNumber(QVSevenZipCursor* cursor, uint64_t* value)
{
    return QVReadSevenZipNumber(cursor->bytes, cursor->limit, &cursor->position, value);
}

static int QVByte(QVSevenZipCursor* cursor, unsigned char* value)
{
    if (cursor->position >= cursor->limit)
        return 0;
    *value = cursor->bytes[cursor->position++];
    return 1;
}

static int QVSkipBytes(QVSevenZipCursor* cursor, uint64_t count)
{
    /* The 64-bit count is compared with the bytes left rather than added to the position, where it
       could wrap. This relies on the position never being past the limit. */
    if (count > cursor->limit - cursor->position)
        return 0;
    cursor->position += (size_t)count;
    return 1;
}

/* Numbers are read one after another, so a count larger than the bytes left fails on the way. */
static int QVSkipNumbers(QVSevenZipCursor* cursor, uint64_t count)
{
    uint64_t ignored = 0;
    for (uint64_t index = 0; index < count; ++index) {
        if (!QVNumber(cursor, &ignored))
            return 0;
    }
    return 1;
}

/* A CRC list: an "all defined" byte, else one bit per stream (first stream in the top bit), then
 * four bytes per defined CRC. Sets defined[stream] when `defined` is not null. */
static int QVSkipDigests(QVSevenZipCursor* cursor, uint64_t streamCount, unsigned char* defined)
{
    unsigned char allDefined = 0;
    if (!QVByte(cursor, &allDefined))
        return 0;
    uint64_t definedCount = streamCount;
    if (allDefined == 0) {
        /* Rounded up to whole bytes: 10 streams take 2. Dividing first avoids the overflow that
           adding 7 to a huge count could cause. */
        const uint64_t bitBytes = streamCount / 8 + (streamCount % 8 != 0);
        if (bitBytes > cursor->limit - cursor->position)
            return 0;
        definedCount = 0;
        for (uint64_t stream = 0; stream < streamCount; ++stream) {
            /* Stream 9 is in the second byte, shifted right by 7 - 1 = 6, which is the second bit
               from the top. */
            const unsigned bit = (cursor->bytes[cursor->position + stream / 8] >> (7 - stream % 8)) & 1u;
            definedCount += bit;
            if (defined != NULL)
                defined[stream] = (unsigned char)bit;
        }
        cursor->position += (size_t)bitBytes;
    } else if (defined != NULL) {
        /* The array needs room for streamCount entries. The one caller that passes an array has
           already held the folder count to QVSevenZipMaximumItems. */
        memset(defined, 1, (size_t)streamCount);
    }
    /* Dividing the bytes left by 4 first means the product cannot overflow when it is computed. */
    return definedCount <= (cursor->limit - cursor->position) / 4 && QVSkipBytes(cursor, definedCount * 4);
}

static int32_t QVReadPackInfo(QVSevenZipCursor* cursor, QVSevenZipStreams* streams)
{
    if (!QVNumber(cursor, &streams->packPosition) || !QVNumber(cursor, &streams->packStreamCount))
        return QVResultUnreadable;
    /* Checked before the sizes and CRCs, so the loops below run at most 65536 times for each
       property. */
    if (streams->packStreamCount > QVSevenZipMaximumItems)
        return QVResultLimitExceeded;
    for (;;) {
        unsigned char property = 0;
        if (!QVByte(cursor, &property))
            return QVResultUnreadable;
        if (property == QVSevenZipEnd)
            return QVResultComplete;
        if (property == QVSevenZipSize) {
            /* Every size is read to move the cursor on, but only the first is kept: unpacking a
               compressed header accepts exactly one pack stream. */
            for (uint64_t stream = 0; stream < streams->packStreamCount; ++stream) {
                uint64_t size = 0;
                if (!QVNumber(cursor, &size))
                    return QVResultUnreadable;
                if (stream == 0)
                    streams->firstPackSize = size;
            }
        } else if (property != QVSevenZipCrc || !QVSkipDigests(cursor, streams->packStreamCount, NULL)) {
            /* Reached for an unexpected property or a CRC list that does not fit. A valid list was
               already skipped while the condition was evaluated. */
            return QVResultUnreadable;
        }
    }
}

/* One folder: its coders, bind pairs and packed stream indices. Sets *outputs to its number of
 * output streams, each of which has an unpack size, and *first to its first coder. */
static int QVReadFolder(QVSevenZipCursor* cursor, uint64_t* outputs, uint64_t* coderCount, QVSevenZipCoder* first)
{
    if (!QVNumber(cursor, coderCount) || *coderCount == 0 || *coderCount > QVSevenZipMaximumCoderCount)
        return 0;
    uint64_t inputTotal = 0;
    uint64_t outputTotal = 0;
    for (uint64_t coder = 0; coder < *coderCount; ++coder) {
        unsigned char flags = 0;
        /* The low four bits give the id length, 0x10 says that stream counts follow and 0x20 that
           properties follow; the two top bits are refused. So 0x23 means a three-byte id, one
           input, one output, and properties. */
        if (!QVByte(cursor, &flags) || (flags & 0xC0) != 0)
            return 0;
        const size_t idStart = cursor->position;
        if (!QVSkipBytes(cursor, flags & 0x0F))
            return 0;
        uint64_t inputs = 1;
        uint64_t outputsOfCoder = 1;
        /* With at most 64 coders of at most 64 streams each way, both totals stay within 4096, so
           the sums and the doubled bind pair count below cannot overflow. */
        if ((flags & 0x10) != 0 &&
            (!QVNumber(cursor, &inputs) || !QVNumber(cursor, &outputsOfCoder) || inputs > QVSevenZipMaximumCoderCount ||
             outputsOfCoder > QVSevenZipMaximumCoderCount))
            return 0;
        uint64_t propertyBytes = 0;
        if ((flags & 0x20) != 0 && !QVNumber(cursor, &propertyBytes))
            return 0;
        const size_t propertyStart = cursor->position;
        if (!QVSkipBytes(cursor, propertyBytes))
            return 0;
        if (coder == 0) {
            /* These are pointers into the header bytes, not copies, and are valid only as long as
               that buffer is. */
            first->id = cursor->bytes + idStart;
            first->idSize = flags & 0x0F;
            first->properties = cursor->bytes + propertyStart;
            first->propertySize = (size_t)propertyBytes;
        }
        inputTotal += inputs;
        outputTotal += outputsOfCoder;
    }
    /* Without the zero test the subtraction would wrap, and without the second test the packed
       stream count below would. */
    if (outputTotal == 0 || inputTotal < outputTotal - 1)
        return 0;
    /* Every output but one feeds an input, and the inputs left over take packed streams. Two
       coders with one input and one output each give one bind pair and 2 - 1 = 1 packed stream. */
    const uint64_t bindPairs = outputTotal - 1;
    const uint64_t packedStreams = inputTotal - bindPairs;
    /* Each bind pair is two numbers. Packed stream indices are stored only when there is more than
       one, so the example above skips two numbers in all. */
    if (!QVSkipNumbers(cursor, 2 * bindPairs) || (packedStreams > 1 && !QVSkipNumbers(cursor, packedStreams)))
        return 0;
    *outputs = outputTotal;
    return 1;
}

/* Unpack info: the folders, the unpack size of every output stream of each (summed into
 * unpackTotal, which covers every buffer a decoder fills), then optional folder CRCs. */
static int32_t QVReadUnpackInfo(QVSevenZipCursor* cursor, QVSevenZipStreams* streams)
{
    unsigned char property = 0;
    unsigned char external = 0;
    if (!QVByte(cursor, &property) || property != QVSevenZipFolder || !QVNumber(cursor, &streams->folderCount))
        return QVResultUnreadable;
    /* Must come before the folders are read, as this count later indexes the per-folder arrays. */
    if (streams->folderCount > QVSevenZipMaximumItems)
        return QVResultLimitExceeded;
    /* Only folder descriptions written in place are accepted. */
    if (!QVByte(cursor, &external) || external != 0)
        return QVResultUnreadable;
    uint64_t outputs = 0;
    for (uint64_t folder = 0; folder < streams->folderCount; ++folder) {
        uint64_t folderOutputs = 0;
        uint64_t coderCount = 0;
        QVSevenZipCoder coder = {NULL, 0, NULL, 0};
        if (!QVReadFolder(cursor, &folderOutputs, &coderCount, &coder))
            return QVResultUnreadable;
        if (folder == 0) {
            streams->firstFolderCoderCount = coderCount;
            streams->firstCoder = coder;
        }
        outputs += folderOutputs;
    }
    if (!QVByte(cursor, &property) || property != QVSevenZipCodersUnpackSize)
        return QVResultUnreadable;
    streams->unpackTotal = 0;
    for (uint64_t output = 0; output < outputs; ++output) {
        uint64_t size = 0;
        if (!QVNumber(cursor, &size))
            return QVResultUnreadable;
        /* Stops at the largest value instead of wrapping, so that enormous sizes cannot add up to
           a small total and pass the bound in QVCheckEncodedHeader. */
        streams->unpackTotal = size > UINT64_MAX - streams->unpackTotal ? UINT64_MAX : streams->unpackTotal + size;
    }
    /* The CRC list is optional and the array may hold anything before this, yet
       QVReadSubStreamsInfo reads a flag for each folder. */
    memset(streams->folderCrcDefined, 0, (size_t)streams->folderCount);
    if (!QVByte(cursor, &property))
        return QVResultUnreadable;
    /* A CRC list is followed by one more property byte, read here so that the end marker is tested
       in one place. */
    if (property == QVSevenZipCrc &&
        (!QVSkipDigests(cursor, streams->folderCount, streams->folderCrcDefined) || !QVByte(cursor, &property)))
        return QVResultUnreadable;
    return property == QVSevenZipEnd ? QVResultComplete : QVResultUnreadable;
}

/* Substreams info: the files' streams within each folder, their sizes and CRCs. */
static int32_t QVReadSubStreamsInfo(QVSevenZipCursor* cursor, QVSevenZipStreams* streams)
{
    /* When no stream counts are stored, each folder holds one stream. */
    for (uint64_t folder = 0; folder < streams->folderCount; ++folder)
        streams->folderStreamCounts[folder] = 1;
    unsigned char property = 0;
    if (!QVByte(cursor, &property))
        return QVResultUnreadable;
    if (property == QVSevenZipUnpackStreamCount) {
        uint64_t total = 0;
        for (uint64_t folder = 0; folder < streams->folderCount; ++folder) {
            uint64_t count = 0;
            if (!QVNumber(cursor, &count))
                return QVResultUnreadable;
            /* The limit applies to the sum over all folders. The total never exceeds it, so the
               subtraction cannot wrap: after 65000 streams, a folder with 600 more is refused
               because 536 are left. It also makes the cast to 32 bits lossless. */
            if (count > QVSevenZipMaximumItems - total)
                return QVResultLimitExceeded;
            total += count;
            streams->folderStreamCounts[folder] = (uint32_t)count;
        }
        if (!QVByte(cursor, &property))
            return QVResultUnreadable;
    }
    if (property == QVSevenZipSize) {
        for (uint64_t folder = 0; folder < streams->folderCount; ++folder) {
            const uint32_t count = streams->folderStreamCounts[folder];
            /* The last size in a folder is not stored, since it follows from the folder's unpack
               size. Three streams have two numbers; one stream or none has no number. */
            if (count > 1 && !QVSkipNumbers(cursor, count - 1))
                return QVResultUnreadable;
        }
        if (!QVByte(cursor, &property))
            return QVResultUnreadable;
    }
    if (property == QVSevenZipCrc) {
        /* A folder's CRC stands for its only stream's. */
        uint64_t unknown = 0;
        /* Counts the streams that need a CRC of their own, which is the length of the list that
           follows. Folders with three streams, one stream with a folder CRC, and one stream
           without give 3 + 0 + 1 = 4. */
        for (uint64_t folder = 0; folder < streams->folderCount; ++folder) {
            const uint32_t count = streams->folderStreamCounts[folder];
            if (count != 1 || !streams->folderCrcDefined[folder])
                unknown += count;
        }
        if (!QVSkipDigests(cursor, unknown, NULL) || !QVByte(cursor, &property))
            return QVResultUnreadable;
    }
    return property == QVSevenZipEnd ? QVResultComplete : QVResultUnreadable;
}

int32_t QVReadSevenZipStreamsInfo(QVSevenZipCursor* cursor, QVSevenZipStreams* streams)
{
    streams->packStreamCount = 0;
    /* Unpack info may be absent; with no folders, the loops over folders in the substreams info
       then do nothing. */
    streams->folderCount = 0;
    streams->firstFolderCoderCount = 0;
    streams->unpackTotal = 0;
    int32_t result = QVResultComplete;
    unsigned char property = 0;
    if (!QVByte(cursor, &property))
        return QVResultUnreadable;
    /* Each section is optional, but the tests run once in this order. A section that is repeated
       or out of place reaches the last line as something other than the end marker and is
       unreadable. */
    if (property == QVSevenZipPackInfo) {
        if ((result = QVReadPackInfo(cursor, streams)) != QVResultComplete)
            return result;
        if (!QVByte(cursor, &property))
            return QVResultUnreadable;
    }
    if (property == QVSevenZipUnpackInfo) {
        if ((result = QVReadUnpackInfo(cursor, streams)) != QVResultComplete)
            return result;
        if (!QVByte(cursor, &property))
            return QVResultUnreadable;
    }
    if (property == QVSevenZipSubStreamsInfo) {
        if ((result = QVReadSubStreamsInfo(cursor, streams)) != QVResultComplete)
            return result;
        if (!QVByte(cursor, &property))
            return QVResultUnreadable;
    }
    return property == QVSevenZipEnd ? QVResultComplete : QVResultUnreadable;
}

/* The header after its marker: archive properties, streams, then the file count. What follows the
 * count is per-file data, bounded by the count and by the header's size. */
int32_t QVCheckSevenZipHeader(QVSevenZipCursor* cursor, QVSevenZipStreams* streams)
{
    unsigned char property = 0;
    if (!QVByte(cursor, &property))
        return QVResultUnreadable;
    if (property == QVSevenZipArchiveProperties) {
        /* Each archive property is a type byte, a size and that many bytes, which are skipped
           unread until a zero type ends the list. */
        for (;;) {
            unsigned char type = 0;
            uint64_t size = 0;
            if (!QVByte(cursor, &type))
                return QVResultUnreadable;
            if (type == QVSevenZipEnd)
                break;
            if (!QVNumber(cursor, &size) || !QVSkipBytes(cursor, size))
                return QVResultUnreadable;
        }
        if (!QVByte(cursor, &property))
            return QVResultUnreadable;
    }
    /* Additional streams, then main streams, each optional. A property that matches neither is
       left for the tests below, and so is an additional section that comes after the main one. */
    for (unsigned char kind = QVSevenZipAdditionalStreamsInfo; kind <= QVSevenZipMainStreamsInfo; ++kind) {
        if (property != kind)
            continue;
        const int32_t result = QVReadSevenZipStreamsInfo(cursor, streams);
        if (result != QVResultComplete)
            return result;
        if (!QVByte(cursor, &property))
            return QVResultUnreadable;
    }
    if (property == QVSevenZipFilesInfo) {
        uint64_t files = 0;
        if (!QVNumber(cursor, &files))
            return QVResultUnreadable;
        return files > QVSevenZipMaximumItems ? QVResultLimitExceeded : QVResultComplete;
    }
    /* A header without a file list is complete only if it ends here. */
    return property == QVSevenZipEnd ? QVResultComplete : QVResultUnreadable;
}
