/*
 * Writes little-endian integers into test byte buffers: Put appends, low byte first, and Poke
 * overwrites at an offset.
 */
#include "tests/support/bytes.h"

#include <cstring>

namespace corvex::test {

void Put16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Low half first: 0x12345678 appends 78 56 34 12.
void Put32(Bytes& out, std::uint32_t value) {
  Put16(out, static_cast<std::uint16_t>(value));
  Put16(out, static_cast<std::uint16_t>(value >> 16));
}

// The buffer must already hold offset + 2 bytes; Poke32 needs offset + 4.
void Poke16(Bytes& bytes, std::size_t offset, std::uint16_t value) {
  std::memcpy(bytes.data() + offset, &value, 2);
}
void Poke32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  std::memcpy(bytes.data() + offset, &value, 4);
}

}  // namespace corvex::test
