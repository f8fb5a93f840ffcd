#pragma once

/* The structure of a 7-Zip header, read as far as needed to bound what it declares before
 * libarchive allocates for it. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    /* Pack streams, folders, unpacked streams and files each: libarchive keeps a structure for
     * every one a header declares, whether or not the header holds anything for it. */
    QVSevenZipMaximumItems = 65536,
};

/* The first byte of a stored and of a compressed header. */
enum { QVSevenZipHeader = 0x01, QVSevenZipEncodedHeader = 0x17 };

/* Cursor over the bytes of a header. */
typedef struct QVSevenZipCursor
{
    const unsigned char* bytes;
    size_t limit;
    size_t position;
} QVSevenZipCursor;

/* A coder as a folder describes it. */
typedef struct QVSevenZipCoder
{
    const unsigned char* id;
    size_t idSize;
    const unsigned char* properties;
    size_t propertySize;
} QVSevenZipCoder;

/* What a streams description declares: the bounds to check, and what decoding a compressed header
 * needs. Per-folder arrays hold up to QVSevenZipMaximumItems folders. */
typedef struct QVSevenZipStreams
{
    uint64_t packPosition;
    uint64_t packStreamCount;
    uint64_t firstPackSize;
    uint64_t folderCount;
    uint64_t unpackTotal;
    uint64_t firstFolderCoderCount;
    QVSevenZipCoder firstCoder;
    unsigned char folderCrcDefined[QVSevenZipMaximumItems];
    uint32_t folderStreamCounts[QVSevenZipMaximumItems];
} QVSevenZipStreams;

/* 7-Zip variable-length number at *position (its first byte's leading one bits count the little-endian
 * bytes that follow), reading no byte at or past `limit`. Returns 1 and advances *position on success,
 * 0 when truncated. */
int QVReadSevenZipNumber(const unsigned char* bytes, size_t limit, size_t* position, uint64_t* value);

/* A streams description up to its end marker. Returns a QVResult code: LimitExceeded when it
 * declares more than QVSevenZipMaximumItems of a kind, Unreadable when malformed. */
int32_t QVReadSevenZipStreamsInfo(QVSevenZipCursor* cursor, QVSevenZipStreams* streams);

/* A stored or unpacked header after its first byte: archive properties, streams and the file
 * count, bounded as QVReadSevenZipStreamsInfo() bounds. */
int32_t QVCheckSevenZipHeader(QVSevenZipCursor* cursor, QVSevenZipStreams* streams);

#ifdef __cplusplus
}
#endif
