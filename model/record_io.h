// Length-prefixed records of the project file: every record begins with a uint32 length that counts the
// whole record, itself included. All integers little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace corvex {

/// The outcome of reading one record.
enum class RecordStatus {
  kOk,         ///< read whole; bytes beyond the stored length are zero
  kShortRead,  ///< the file ended inside the record
  kTooLong,    ///< the stored length exceeds the reader's buffer (nothing after the length was read)
  kTooShort,   ///< the stored length is 4 or less (nothing after the length was read)
};

/// Reads one record into `buffer` of `size` bytes: the buffer is zero-filled, the length L is read, L > size
/// and L <= 4 are refused, otherwise L is stored in the first four bytes and L − 4 more bytes are read.
/// `length` receives L whenever it could be read (also for kTooLong and kTooShort).
RecordStatus ReadRecord(std::FILE* file, void* buffer, std::size_t size, std::uint32_t* length = nullptr);

/// Stores `size` into the first four bytes of `buffer` and writes the whole record; false on a failed write.
bool WriteRecord(std::FILE* file, void* buffer, std::size_t size);

/// Reads exactly `size` bytes; false on a short read.
bool ReadBytes(std::FILE* file, void* buffer, std::size_t size);
/// Writes exactly `size` bytes; false on a failed write.
bool WriteBytes(std::FILE* file, const void* buffer, std::size_t size);
/// Moves the read position forward by `count` bytes; false when the file ends first.
bool SkipBytes(std::FILE* file, std::uint64_t count);
/// A text field of a record as UTF-8: taken as it is when it is valid UTF-8 (what the program writes), else
/// as Windows-1252 (what older project files hold) and converted.
std::string RecordTextAsUtf8(std::string_view bytes);

/// Bytes between the read position and the end of the file, or −1 when the file cannot tell (a pipe).
/// Loading code checks counts from the file against this before it trusts them.
long long BytesLeft(std::FILE* file);

}  // namespace corvex
