#include "integration/registry_data.h"

#include "base/text_scan.h"
#include "uninstall/uninstall_key.h"

namespace qs {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::vector<uint8_t> BinaryBytes(std::string_view data) {
  std::vector<uint8_t> text;
  for (char c : data) {
    if (c != ' ') text.push_back(static_cast<uint8_t>(c));
  }
  if (text.size() % 2 != 0) return text;
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(static_cast<char>(text[i]));
    const int low = HexDigit(static_cast<char>(text[i + 1]));
    if (high < 0 || low < 0) return text;
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  return bytes;
}

template <typename Number>
std::vector<uint8_t> LittleEndian(Number value) {
  std::vector<uint8_t> bytes(sizeof(Number));
  for (size_t i = 0; i < sizeof(Number); ++i) {
    bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  }
  return bytes;
}

uint64_t LargeNumber(std::string_view data) {
  uint64_t value = 0;  // unsigned arithmetic keeps the low 64 bits of any length
  for (size_t i = 0; i < data.size() && IsDigit(data[i]); ++i) {
    value = value * 10u + static_cast<uint64_t>(data[i] - '0');
  }
  return value;
}

std::vector<uint8_t> TextBytes(std::string_view data, AnsiDecoder decodeAnsi, size_t zeros) {
  const std::u16string text = FromBarNarrow(data, decodeAnsi);
  std::vector<uint8_t> bytes;
  bytes.reserve((text.size() + zeros) * 2);
  for (char16_t unit : text) {
    bytes.push_back(static_cast<uint8_t>(unit));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  bytes.insert(bytes.end(), zeros * 2, 0);
  return bytes;
}

}  // namespace

uint32_t RegistryTypeOf(std::string_view field) {
  return LeadingNumber(field);
}

std::vector<uint8_t> RegistryDataBytes(uint32_t type, std::string_view data,
                                       AnsiDecoder decodeAnsi) {
  switch (type) {
    case kRegistryText:
    case kRegistryExpandText:
      return TextBytes(data, decodeAnsi, 1);
    case kRegistryMultiText:
      return TextBytes(data, decodeAnsi, 2);
    case kRegistryBinary:
      return BinaryBytes(data);
    case kRegistryNumber:
      return LittleEndian(SavedValueNumber(data));
    case kRegistryLargeNumber:
      return LittleEndian(LargeNumber(data));
    default:
      return std::vector<uint8_t>(data.begin(), data.end());
  }
}

}  // namespace qs
