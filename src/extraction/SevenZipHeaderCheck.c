/*
 * Decides from a file descriptor whether a 7-Zip header is small and regular enough to be read.
 * The fixed start header is checked first and gives the position and size of the next header,
 * which is read into memory and parsed in place. A compressed header takes one more step: its
 * streams description is read, its single stream is unpacked within the bound, and the result goes
 * through the same structural check. One heap-allocated QVSevenZipStreams is shared by these
 * steps, and its coder fields point into the header buffer, so that buffer must outlive the
 * unpacking.
 */
#include "extraction/SevenZipHeaderCheck.h"

#include "extraction/ArchiveManifestBridge.h"
#include "extraction/SevenZipHeaderStructure.h"

#include <lzma.h>

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Both the next header offset and the pack position count from the end of these bytes, so this
   size is added before each such read. */
enum { QVSevenZipStartHeaderBytes = 32 };

static const unsigned char QVSevenZipSignature[6] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
static const unsigned char QVSevenZipLzma[3] = {0x03, 0x01, 0x01};
static const unsigned char QVSevenZipLzma2[1] = {0x21};
static const unsigned char QVSevenZipAes[4] = {0x06, 0xF1, 0x07, 0x01};

static uint32_t QVCrc32(const unsigned char* bytes, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t index = 0; index < size; ++index) {
        crc ^= bytes[index];
        /* The subtraction gives all ones when the low bit is set and zero otherwise, so the
           polynomial is applied only for a set bit, without a branch. */
        for (unsigned bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

/* The first byte is the lowest: 0x34 0x12 gives 0x1234. The size must be at most 8, or the shift
   would exceed the width of the value. */
static uint64_t QVLittleEndian(const unsigned char* bytes, unsigned size)
{
    uint64_t value = 0;
    for (unsigned index = 0; index < size; ++index)
        value |= (uint64_t)bytes[index] << (8 * index);
    return value;
}

/* Returns fewer bytes than asked at the end of the file or on an error, so callers compare the
   result with the size they wanted. pread leaves the descriptor's own file position alone. */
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

static int QVIsCoder(const QVSevenZipCoder* coder, const unsigned char* id, size_t idSize)
{
    /* Sizes are compared first, so memcmp does not read past a shorter id. */
    return coder->idSize == idSize && memcmp(coder->id, id, idSize) == 0;
}

/* Unpacks the single LZMA or LZMA2 stream of a compressed header into `output`, which has room
 * for exactly streams->unpackTotal bytes. */
static int32_t QVUnpackHeader(const unsigned char* packed, size_t packedSize, const QVSevenZipStreams* streams,
                              unsigned char* output)
{
    /* The second entry ends the filter chain for liblzma and must stay LZMA_VLI_UNKNOWN. */
    lzma_filter filters[2] = {{LZMA_VLI_UNKNOWN, NULL}, {LZMA_VLI_UNKNOWN, NULL}};
    if (QVIsCoder(&streams->firstCoder, QVSevenZipLzma, sizeof QVSevenZipLzma))
        filters[0].id = LZMA_FILTER_LZMA1;
    else if (QVIsCoder(&streams->firstCoder, QVSevenZipLzma2, sizeof QVSevenZipLzma2))
        filters[0].id = LZMA_FILTER_LZMA2;
    else
        return QVIsCoder(&streams->firstCoder, QVSevenZipAes, sizeof QVSevenZipAes) ? QVResultUnsafe
                                                                                    : QVResultUnreadable;
    if (lzma_properties_decode(&filters[0], NULL, streams->firstCoder.properties, streams->firstCoder.propertySize) !=
        LZMA_OK)
        return QVResultUnreadable;
    lzma_stream stream = LZMA_STREAM_INIT;
    const lzma_ret started = lzma_raw_decoder(&stream, filters);
    /* The options were allocated by lzma_properties_decode with malloc, as no allocator was given.
       They are not needed once the decoder is set up, and freeing them here covers both success
       and failure. */
    free(filters[0].options);
    if (started != LZMA_OK) {
        lzma_end(&stream);
        return QVResultUnreadable;
    }
    stream.next_in = packed;
    stream.avail_in = packedSize;
    stream.next_out = output;
    stream.avail_out = (size_t)streams->unpackTotal;
    /* An LZMA stream in 7-Zip need not have an end mark: it ends when the declared size is out. */
    lzma_ret status = LZMA_OK;
    /* When the input runs out early, lzma_code stops returning LZMA_OK once it can make no
       progress, which ends the loop. */
    while (status == LZMA_OK && stream.avail_out > 0)
        status = lzma_code(&stream, LZMA_RUN);
    /* Success is judged by the filled output and not by the last status, because a stream without
       an end mark never reports its end. */
    const int complete = stream.avail_out == 0;
    lzma_end(&stream);
    return complete ? QVResultComplete : QVResultUnreadable;
}

/* The streams description after the compressed-header marker: one folder of one coder over one
 * pack stream. Its unpack size is bounded before anything is unpacked; then the unpacked header
 * is checked like a stored one. */
static int32_t QVCheckEncodedHeader(int descriptor, int64_t fileSize, QVSevenZipCursor* cursor,
                                    QVSevenZipStreams* streams)
{
    int32_t result = QVReadSevenZipStreamsInfo(cursor, streams);
    if (result != QVResultComplete)
        return result;
    if (streams->unpackTotal > QV_MAXIMUM_SEVEN_ZIP_HEADER_BYTES ||
        streams->firstPackSize > QV_MAXIMUM_SEVEN_ZIP_HEADER_BYTES)
        return QVResultLimitExceeded;
    /* Cannot wrap: QVPrecheckSevenZip has already turned away files shorter than the start header. */
    const uint64_t afterStart = (uint64_t)fileSize - QVSevenZipStartHeaderBytes;
    if (streams->packStreamCount != 1 || streams->folderCount != 1 || streams->firstFolderCoderCount != 1 ||
        streams->unpackTotal == 0 || streams->packPosition > afterStart ||
        streams->firstPackSize > afterStart - streams->packPosition)
        return QVResultUnreadable;

    const size_t packedSize = (size_t)streams->firstPackSize;
    const size_t unpackedSize = (size_t)streams->unpackTotal;
    /* malloc(0) may return NULL, which would look like a failed allocation, so at least one byte
       is requested. */
    unsigned char* packed = malloc(packedSize > 0 ? packedSize : 1);
    unsigned char* unpacked = malloc(unpackedSize);
    result = QVResultUnreadable;
    if (packed != NULL && unpacked != NULL &&
        QVReadAt(descriptor, packed, packedSize, QVSevenZipStartHeaderBytes + streams->packPosition) == packedSize)
        result = QVUnpackHeader(packed, packedSize, streams, unpacked);
    free(packed);
    if (result == QVResultComplete) {
        /* Position 1 steps over the marker byte, which exists because an unpack size of zero was
           refused above. Only a stored header is accepted here, so a compressed header inside
           another one is unreadable and there is no recursion. */
        QVSevenZipCursor header = {unpacked, unpackedSize, 1};
        result = unpacked[0] == QVSevenZipHeader ? QVCheckSevenZipHeader(&header, streams) : QVResultUnreadable;
    }
    free(unpacked);
    return result;
}

/* Reads the header at `offset` (`size` bytes, within the file and the bound) and checks it, after
 * unpacking it when it is compressed. */
static int32_t QVCheckNextHeader(int descriptor, int64_t fileSize, uint64_t offset, size_t size,
                                 QVSevenZipStreams* streams)
{
    /* The size is not zero, since QVPrecheckSevenZip returns before this call in that case, so
       header[0] can be read after a full read. */
    unsigned char* header = malloc(size);
    if (header == NULL)
        return QVResultUnreadable;
    int32_t result = QVResultUnreadable;
    if (QVReadAt(descriptor, header, size, offset) == size) {
        QVSevenZipCursor cursor = {header, size, 1};
        if (header[0] == QVSevenZipHeader)
            result = QVCheckSevenZipHeader(&cursor, streams);
        else if (header[0] == QVSevenZipEncodedHeader)
            result = QVCheckEncodedHeader(descriptor, fileSize, &cursor, streams);
    }
    /* Freed only after the check, because streams->firstCoder points into this buffer while
       QVUnpackHeader uses it. */
    free(header);
    return result;
}

int32_t QVPrecheckSevenZip(int descriptor, int64_t fileSize, int* isSevenZip)
{
    unsigned char start[QVSevenZipStartHeaderBytes];
    /* A file that is too short or has another signature is not an error: *isSevenZip is left
       untouched, so the caller must set it beforehand. */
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
    /* Subtracting instead of adding keeps huge offsets from wrapping. In a file of 132 bytes, 100
       follow the start header; offset 90 with size 20 is refused because only 10 are left. */
    if (offset > afterStart || size > afterStart - offset)
        return QVResultUnreadable;
    *isSevenZip = 1;
    /* A zero size means there is no next header, so nothing is left to bound. */
    if (size == 0)
        return QVResultComplete;

    /* The per-folder arrays alone take 65536 + 4 * 65536 = 327680 bytes, so the structure is kept
       off the stack. */
    QVSevenZipStreams* streams = malloc(sizeof *streams);
    if (streams == NULL)
        return QVResultUnreadable;
    const int32_t result =
        QVCheckNextHeader(descriptor, fileSize, QVSevenZipStartHeaderBytes + offset, (size_t)size, streams);
    free(streams);
    return result;
}
