#pragma once

/* Bounds a 7-Zip archive's header before libarchive reads it: libarchive holds the whole header in
 * memory, unpacked when it is compressed, and a structure for every item it declares, so a small
 * file could otherwise take gigabytes. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Largest header, stored or unpacked, that is read; 10,000 entries with long names fit in it. */
#define QV_MAXIMUM_SEVEN_ZIP_HEADER_BYTES UINT64_C(16777216)

/* Looks at the 7-Zip start header at offset 0 and the header it points to, unpacking a compressed
 * header (LZMA or LZMA2) within the bound first. Returns QVResultComplete, setting *isSevenZip when
 * the file is a 7-Zip archive whose header may be read; QVResultLimitExceeded when its header is
 * larger than the bound or declares too many items; QVResultUnsafe for an encrypted header;
 * QVResultUnreadable when malformed or compressed otherwise. */
int32_t QVPrecheckSevenZip(int descriptor, int64_t fileSize, int* isSevenZip);

#ifdef __cplusplus
}
#endif
