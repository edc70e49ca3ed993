/* The exports of libqzconvert32.so: the reader of older-version project files (format below
 * 2.0) for other programs. Call ReadOldTraverseFile with a descriptor positioned at the start of
 * the file, then fetch the records. The library reads no grid lines and converts no texts.
 *
 * Records (packed, little-endian): application header 1290 bytes, project information
 * 1296 bytes (code page 874 texts), UTM settings 26 bytes (two flag bytes, then the mean
 * elevation, the scale factor and the mean latitude as IEEE doubles). */
#ifndef QZCONVERT32_H
#define QZCONVERT32_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Reads and checks the headers. A descriptor of 0 or below reads nothing and returns the
 * previous result. Returns 1 on success, 0 on failure (no signature, file shorter than the
 * headers, read error, or a UTM value that is no finite number). */
uint8_t ReadOldTraverseFile(int32_t hFile);

/* Copy the records of the last successful read into the caller's buffer; after a failed read, or
 * given a null pointer, they write nothing. */
void GetFileHeader(void* header1290);
void GetProjInfoHeader(void* info1296);
void GetUTMProjection(void* utm26);

#ifdef __cplusplus
}
#endif

#endif
