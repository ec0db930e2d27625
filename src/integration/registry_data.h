#pragma once
// The data of a registry script's value record, made into the bytes the registry stores for its
// type.
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace qs {

// The registry's value types the script converts (winnt.h numbers).
inline constexpr uint32_t kRegistryText = 1;          // REG_SZ
inline constexpr uint32_t kRegistryExpandText = 2;    // REG_EXPAND_SZ
inline constexpr uint32_t kRegistryBinary = 3;        // REG_BINARY
inline constexpr uint32_t kRegistryNumber = 4;        // REG_DWORD
inline constexpr uint32_t kRegistryMultiText = 7;     // REG_MULTI_SZ
inline constexpr uint32_t kRegistryLargeNumber = 11;  // REG_QWORD

// The type field of a value record: its leading decimal digits (0 when there are none).
uint32_t RegistryTypeOf(std::string_view field);

// `data` as the value of `type` stores it:
// - 1, 2, 7: the narrow text ("|" convention; other texts decoded by `decodeAnsi`) as UTF-16
//   with its terminating zero (7: the two zeros that end a list of strings). The caller has
//   expanded the path variables of type 1, and only of type 1.
// - 3: two hexadecimal digits a byte, spaces ignored; when a character is no hexadecimal digit
//   or the number of digits is odd, the text itself without its spaces.
// - 4: a decimal number with an optional sign, read up to the first other character, in its low
//   32 bits, little-endian ("-1" gives FF FF FF FF, "12abc" 12).
// - 11: decimal digits up to the first other character, 64 bits little-endian; no sign.
// - any other type: the text's bytes as written.
std::vector<uint8_t> RegistryDataBytes(uint32_t type, std::string_view data,
                                       AnsiDecoder decodeAnsi);

}  // namespace qs
