/*
 * Frames project-file records by their own length: ReadRecord and WriteRecord go through ReadBytes
 * and WriteBytes. BytesLeft and SkipBytes measure and pass over data, so counts read from the file
 * can be checked first. RecordTextAsUtf8 keeps valid UTF-8 text and converts anything else byte by
 * byte as Windows-1252.
 */
#include "model/record_io.h"

#include <sys/stat.h>

#include <cstring>

namespace corvex {

bool ReadBytes(std::FILE* file, void* buffer, std::size_t size) {
  // A zero size succeeds without calling fread, so an empty field needs no buffer.
  return size == 0 || std::fread(buffer, 1, size, file) == size;
}

bool WriteBytes(std::FILE* file, const void* buffer, std::size_t size) {
  return size == 0 || std::fwrite(buffer, 1, size, file) == size;
}

RecordStatus ReadRecord(std::FILE* file, void* buffer, std::size_t size, std::uint32_t* length) {
  // Zero-filling first leaves the tail of a shorter record zero: with size 16 and a stored length
  // of 12, 8 bytes follow the length and bytes 12 … 15 stay zero.
  std::memset(buffer, 0, size);
  std::uint32_t stored = 0;
  if (!ReadBytes(file, &stored, sizeof stored)) return RecordStatus::kShortRead;
  if (length) *length = stored;
  if (stored > size) return RecordStatus::kTooLong;
  // A length of 4 or less leaves nothing after the length field, and stored - 4 would wrap below
  // zero.
  if (stored <= 4) return RecordStatus::kTooShort;
  std::memcpy(buffer, &stored, sizeof stored);
  if (!ReadBytes(file, static_cast<unsigned char*>(buffer) + 4, stored - 4)) return RecordStatus::kShortRead;
  return RecordStatus::kOk;
}

bool WriteRecord(std::FILE* file, void* buffer, std::size_t size) {
  const auto stored = static_cast<std::uint32_t>(size);
  std::memcpy(buffer, &stored, sizeof stored);
  return WriteBytes(file, buffer, size);
}

long long BytesLeft(std::FILE* file) {
  const long here = std::ftell(file);
  if (here < 0) return -1;
  struct stat st {};
  if (::fstat(::fileno(file), &st) == 0 && S_ISREG(st.st_mode)) return static_cast<long long>(st.st_size) - here;
  // Memory streams (fmemopen) have no descriptor: measure by seeking to the end and back.
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(file);
  std::fseek(file, here, SEEK_SET);
  return end < 0 ? -1 : static_cast<long long>(end) - here;
}

bool SkipBytes(std::FILE* file, std::uint64_t count) {
  const long long left = BytesLeft(file);
  if (left >= 0) {
    // A count beyond what is left moves to the end and fails at once instead of seeking past the
    // end.
    if (count > static_cast<std::uint64_t>(left)) {
      std::fseek(file, 0, SEEK_END);
      return false;
    }
    return std::fseek(file, static_cast<long>(count), SEEK_CUR) == 0;
  }
  // With no known size (a pipe), bytes are read and dropped in 4096-byte chunks, and a short read
  // ends the skip with false.
  unsigned char chunk[4096];
  while (count > 0) {
    const std::size_t n = count < sizeof chunk ? static_cast<std::size_t>(count) : sizeof chunk;
    if (!ReadBytes(file, chunk, n)) return false;
    count -= n;
  }
  return true;
}

namespace {

bool IsUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t follow = 0;
    if (c >= 0x80) {
      // Lead bytes of two to four bytes; C0, C1 (overlong forms) and F5 … FF never lead.
      if (c >= 0xC2 && c <= 0xDF) {
        follow = 1;
      } else if (c >= 0xE0 && c <= 0xEF) {
        follow = 2;
      } else if (c >= 0xF0 && c <= 0xF4) {
        follow = 3;
      } else {
        return false;
      }
      // The lead byte needs `follow` more bytes: "\xC3" as the last byte leaves only 1 byte from
      // i, so the text is refused.
      if (s.size() - i <= follow) return false;
      for (std::size_t k = 1; k <= follow; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
      }
    }
    i += follow + 1;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t c) {
  // Only code points below 0x10000 reach here, so three bytes at most are written; 0xE9 becomes C3
  // A9.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

/// Windows-1252 in 0x80 … 0x9F, where it differs from Latin-1; 0 where the code page leaves a gap.
constexpr char32_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

std::string RecordTextAsUtf8(std::string_view bytes) {
  if (IsUtf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    // Bytes 0x80 … 0x9F map through the table, and its gaps become U+FFFD. Every other byte is its
    // own code point, so a lone 0xE9 becomes U+00E9.
    const char32_t code = c >= 0x80 && c < 0xA0 ? (kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : 0xFFFD) : c;
    AppendUtf8(out, code);
  }
  return out;
}

}  // namespace corvex
