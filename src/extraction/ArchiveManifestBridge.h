#pragma once

/* Table-of-contents reader over libarchive. Plain C so that libarchive's headers stay out of the
 * C++ code; the C++ side (ArchiveManifestReader) turns the result codes into typed errors. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { QVResultComplete = 0, QVResultUnreadable = 1, QVResultUnsafe = 2, QVResultLimitExceeded = 3, QVResultBusy = 4 };

enum { QVInputBufferSize = 65536, QVMaximumPathBytes = 4096 };

#define QV_MAXIMUM_BYTES_READ ((int64_t)67108864)

/* Reading context of one call; zero-initialised on the caller's stack. */
typedef struct QVArchiveInput
{
    int32_t descriptor;
    int32_t limitReached;
    int64_t fileSize;
    int64_t bytesRead;
    double deadline;
    unsigned char buffer[QVInputBufferSize];
} QVArchiveInput;

/* Called once per accepted entry with its UTF-8 path; a non-zero return stops reading (result 2). */
typedef int32_t (*QVEntryHandler)(const char* path, int32_t isDirectory, int64_t size, void* context);

/* Reads the archive's entry headers without extracting anything. Returns one of the QVResult codes. */
int32_t QVReadArchiveManifest(const char* path, int32_t maximumEntries, int64_t maximumTotalBytes,
                              QVEntryHandler entryHandler, void* context, double timeLimitSeconds);

/* 0 (and limitReached set) once the time or read budget is spent, else 1. */
int QVInputIsAvailable(QVArchiveInput* input);

/* RAR 5 variable-length integer at *position, reading no byte at or past `limit`. Returns 1 and
 * advances *position on success, 0 on a truncated or over-long number. */
int QVReadVInt(const unsigned char* bytes, size_t limit, size_t* position, uint64_t* value);

#ifdef __cplusplus
}
#endif
