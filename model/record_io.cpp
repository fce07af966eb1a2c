#include "model/record_io.h"

#include <cstring>
#include <sys/stat.h>

namespace corvex {

bool ReadBytes(std::FILE* file, void* buffer, std::size_t size) {
  return size == 0 || std::fread(buffer, 1, size, file) == size;
}

bool WriteBytes(std::FILE* file, const void* buffer, std::size_t size) {
  return size == 0 || std::fwrite(buffer, 1, size, file) == size;
}

RecordStatus ReadRecord(std::FILE* file, void* buffer, std::size_t size, std::uint32_t* length) {
  std::memset(buffer, 0, size);
  std::uint32_t stored = 0;
  if (!ReadBytes(file, &stored, sizeof stored)) return RecordStatus::kShortRead;
  if (length) *length = stored;
  if (stored > size) return RecordStatus::kTooLong;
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
    if (count > static_cast<std::uint64_t>(left)) {
      std::fseek(file, 0, SEEK_END);
      return false;
    }
    return std::fseek(file, static_cast<long>(count), SEEK_CUR) == 0;
  }
  unsigned char chunk[4096];
  while (count > 0) {
    const std::size_t n = count < sizeof chunk ? static_cast<std::size_t>(count) : sizeof chunk;
    if (!ReadBytes(file, chunk, n)) return false;
    count -= n;
  }
  return true;
}

}  // namespace corvex
