// Byte buffers for records and files written from test code: little-endian integers appended or overwritten.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvex::test {

using Bytes = std::vector<std::uint8_t>;

/// Appends little-endian integers.
void Put16(Bytes& out, std::uint16_t value);
void Put32(Bytes& out, std::uint32_t value);
/// Overwrites a little-endian integer at `offset`.
void Poke16(Bytes& bytes, std::size_t offset, std::uint16_t value);
void Poke32(Bytes& bytes, std::size_t offset, std::uint32_t value);

}  // namespace corvex::test
