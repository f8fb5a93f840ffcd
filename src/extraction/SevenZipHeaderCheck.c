#include "extraction/SevenZipHeaderCheck.h"

#include "extraction/ArchiveManifestBridge.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

enum {
    QVSevenZipStartHeaderBytes = 32,
    /* A compressed header is only the description of the streams that hold the real one. */
    QVSevenZipEncodedHeaderBytes = 4096,
    /* Far above what any coder uses; keeps the stream counts of a folder small. */
    QVSevenZipMaximumCoderCount = 64,
};

enum {
    QVSevenZipEnd = 0x00,
    QVSevenZipPackInfo = 0x06,
    QVSevenZipUnpackInfo = 0x07,
    QVSevenZipSize = 0x09,
    QVSevenZipCrc = 0x0A,
    QVSevenZipFolder = 0x0B,
    QVSevenZipCodersUnpackSize = 0x0C,
    QVSevenZipEncodedHeader = 0x17,
};

static const unsigned char QVSevenZipSignature[6] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};

/* Cursor over the bytes of a compressed header's description. */
typedef struct QVSevenZipCursor
{
    const unsigned char* bytes;
    size_t limit;
    size_t position;
} QVSevenZipCursor;

int QVReadSevenZipNumber(const unsigned char* bytes, size_t limit, size_t* position, uint64_t* value)
{
    size_t cursor = *position;
    if (cursor >= limit)
        return 0;
    const unsigned char first = bytes[cursor++];
    unsigned extraBytes = 0;
    unsigned char mask = 0x80;
    while (extraBytes < 8 && (first & mask) != 0) {
        ++extraBytes;
        mask >>= 1;
    }
    if (limit - cursor < extraBytes)
        return 0;
    uint64_t result = 0;
    for (unsigned index = 0; index < extraBytes; ++index)
        result |= (uint64_t)bytes[cursor++] << (8 * index);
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
 * four bytes per defined CRC. */
static int QVSkipDigests(QVSevenZipCursor* cursor, uint64_t streamCount)
{
    unsigned char allDefined = 0;
    if (!QVByte(cursor, &allDefined))
        return 0;
    uint64_t defined = streamCount;
    if (allDefined == 0) {
        const uint64_t bitBytes = streamCount / 8 + (streamCount % 8 != 0);
        if (bitBytes > cursor->limit - cursor->position)
            return 0;
        defined = 0;
        for (uint64_t stream = 0; stream < streamCount; ++stream)
            defined += (cursor->bytes[cursor->position + stream / 8] >> (7 - stream % 8)) & 1u;
        cursor->position += (size_t)bitBytes;
    }
    return defined <= (cursor->limit - cursor->position) / 4 && QVSkipBytes(cursor, defined * 4);
}

static uint32_t QVCrc32(const unsigned char* bytes, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t index = 0; index < size; ++index) {
        crc ^= bytes[index];
        for (unsigned bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

static uint64_t QVLittleEndian(const unsigned char* bytes, unsigned size)
{
    uint64_t value = 0;
    for (unsigned index = 0; index < size; ++index)
        value |= (uint64_t)bytes[index] << (8 * index);
    return value;
}

static size_t QVReadAt(int descriptor, unsigned char* buffer, size_t size, uint64_t offset)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t count = pread(descriptor, buffer + done, size - done, (off_t)(offset + done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        done += (size_t)count;
    }
    return done;
}

/* Pack info: position, stream count, then optional sizes and CRCs up to its end marker. */
static int QVSkipPackInfo(QVSevenZipCursor* cursor)
{
    uint64_t packPosition = 0;
    uint64_t streamCount = 0;
    if (!QVNumber(cursor, &packPosition) || !QVNumber(cursor, &streamCount))
        return 0;
    for (;;) {
        unsigned char property = 0;
        if (!QVByte(cursor, &property))
            return 0;
        if (property == QVSevenZipEnd)
            return 1;
        if (property == QVSevenZipSize) {
            if (!QVSkipNumbers(cursor, streamCount))
                return 0;
        } else if (property != QVSevenZipCrc || !QVSkipDigests(cursor, streamCount)) {
            return 0;
        }
    }
}

/* Sets *outputs to the number of output streams of one folder, each of which has an unpack size. */
static int QVReadFolder(QVSevenZipCursor* cursor, uint64_t* outputs)
{
    uint64_t coderCount = 0;
    if (!QVNumber(cursor, &coderCount) || coderCount == 0 || coderCount > QVSevenZipMaximumCoderCount)
        return 0;
    uint64_t inputTotal = 0;
    uint64_t outputTotal = 0;
    for (uint64_t coder = 0; coder < coderCount; ++coder) {
        unsigned char flags = 0;
        if (!QVByte(cursor, &flags) || (flags & 0xC0) != 0 || !QVSkipBytes(cursor, flags & 0x0F))
            return 0;
        uint64_t inputs = 1;
        uint64_t outputsOfCoder = 1;
        if ((flags & 0x10) != 0 &&
            (!QVNumber(cursor, &inputs) || !QVNumber(cursor, &outputsOfCoder) || inputs > QVSevenZipMaximumCoderCount ||
             outputsOfCoder > QVSevenZipMaximumCoderCount))
            return 0;
        uint64_t propertyBytes = 0;
        if ((flags & 0x20) != 0 && (!QVNumber(cursor, &propertyBytes) || !QVSkipBytes(cursor, propertyBytes)))
            return 0;
        inputTotal += inputs;
        outputTotal += outputsOfCoder;
    }
    if (outputTotal == 0 || inputTotal < outputTotal - 1)
        return 0;
    const uint64_t bindPairs = outputTotal - 1;
    const uint64_t packedStreams = inputTotal - bindPairs;
    if (!QVSkipNumbers(cursor, 2 * bindPairs) || (packedStreams > 1 && !QVSkipNumbers(cursor, packedStreams)))
        return 0;
    *outputs = outputTotal;
    return 1;
}

/* Unpack info: the folders, then the unpack size of every output stream of each, in order. Sets
 * *unpacked to their sum, which covers every buffer a decoder fills. */
static int QVSumUnpackSizes(QVSevenZipCursor* cursor, uint64_t* unpacked)
{
    unsigned char property = 0;
    uint64_t folderCount = 0;
    unsigned char external = 0;
    if (!QVByte(cursor, &property) || property != QVSevenZipFolder || !QVNumber(cursor, &folderCount) ||
        folderCount == 0 || !QVByte(cursor, &external) || external != 0)
        return 0;
    uint64_t outputs = 0;
    for (uint64_t folder = 0; folder < folderCount; ++folder) {
        uint64_t folderOutputs = 0;
        if (!QVReadFolder(cursor, &folderOutputs))
            return 0;
        outputs += folderOutputs;
    }
    if (!QVByte(cursor, &property) || property != QVSevenZipCodersUnpackSize)
        return 0;
    uint64_t total = 0;
    for (uint64_t output = 0; output < outputs; ++output) {
        uint64_t size = 0;
        if (!QVNumber(cursor, &size))
            return 0;
        total = size > UINT64_MAX - total ? UINT64_MAX : total + size;
    }
    *unpacked = total;
    return 1;
}

/* The streams description after the compressed-header marker: pack info, then unpack info. */
static int32_t QVCheckEncodedHeader(QVSevenZipCursor* cursor)
{
    unsigned char property = 0;
    if (!QVByte(cursor, &property))
        return QVResultUnreadable;
    if (property == QVSevenZipPackInfo && (!QVSkipPackInfo(cursor) || !QVByte(cursor, &property)))
        return QVResultUnreadable;
    uint64_t unpacked = 0;
    if (property != QVSevenZipUnpackInfo || !QVSumUnpackSizes(cursor, &unpacked))
        return QVResultUnreadable;
    return unpacked > QV_MAXIMUM_SEVEN_ZIP_HEADER_BYTES ? QVResultLimitExceeded : QVResultComplete;
}

int32_t QVPrecheckSevenZip(int descriptor, int64_t fileSize, int* isSevenZip)
{
    unsigned char start[QVSevenZipStartHeaderBytes];
    if (fileSize < QVSevenZipStartHeaderBytes || QVReadAt(descriptor, start, sizeof start, 0) != sizeof start ||
        memcmp(start, QVSevenZipSignature, sizeof QVSevenZipSignature) != 0)
        return QVResultComplete;
    /* Signature, version, CRC of the rest: next header offset, next header size, next header CRC. */
    if (QVCrc32(start + 12, 20) != (uint32_t)QVLittleEndian(start + 8, 4))
        return QVResultUnreadable;
    const uint64_t offset = QVLittleEndian(start + 12, 8);
    const uint64_t size = QVLittleEndian(start + 20, 8);
    if (size > QV_MAXIMUM_SEVEN_ZIP_HEADER_BYTES)
        return QVResultLimitExceeded;
    const uint64_t afterStart = (uint64_t)fileSize - QVSevenZipStartHeaderBytes;
    if (offset > afterStart || size > afterStart - offset)
        return QVResultUnreadable;
    *isSevenZip = 1;
    if (size == 0)
        return QVResultComplete;

    unsigned char header[QVSevenZipEncodedHeaderBytes];
    const size_t wanted = size < sizeof header ? (size_t)size : sizeof header;
    if (QVReadAt(descriptor, header, wanted, QVSevenZipStartHeaderBytes + offset) != wanted)
        return QVResultUnreadable;
    if (header[0] != QVSevenZipEncodedHeader)
        return QVResultComplete;
    if (size > sizeof header)
        return QVResultLimitExceeded;
    QVSevenZipCursor cursor = {header, wanted, 1};
    return QVCheckEncodedHeader(&cursor);
}
