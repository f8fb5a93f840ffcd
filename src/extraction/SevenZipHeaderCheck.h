#pragma once

/* Bounds a 7-Zip archive's header before libarchive reads it: libarchive holds the whole header in
 * memory, unpacked when it is compressed, so a small file can declare one of gigabytes. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Largest header, stored or unpacked, that is read; 10,000 entries with long names fit in it. */
#define QV_MAXIMUM_SEVEN_ZIP_HEADER_BYTES UINT64_C(16777216)

/* Looks at the 7-Zip start header at offset 0 and, for a compressed header, at the unpack sizes it
 * declares. Returns QVResultComplete, setting *isSevenZip when the file is a 7-Zip archive whose
 * header may be read; QVResultLimitExceeded when its header is larger than the bound;
 * QVResultUnreadable when the start header or the compressed header's description is malformed. */
int32_t QVPrecheckSevenZip(int descriptor, int64_t fileSize, int* isSevenZip);

/* 7-Zip variable-length number at *position (its first byte's leading one bits count the little-endian
 * bytes that follow), reading no byte at or past `limit`. Returns 1 and advances *position on success,
 * 0 when truncated. */
int QVReadSevenZipNumber(const unsigned char* bytes, size_t limit, size_t* position, uint64_t* value);

#ifdef __cplusplus
}
#endif
