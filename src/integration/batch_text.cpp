#include "integration/batch_text.h"

#include "base/text.h"

namespace qs {
namespace {

// The characters of bytes 0x80 to 0x9F. The five bytes code page 1252 leaves undefined stand
// for the control characters of the same number, as the system's own conversion has them.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

char CodePage1252Byte(char16_t unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
  for (int index = 0; index < 32; ++index) {
    if (kHighControls[index] == unit) return static_cast<char>(0x80 + index);
  }
  return '?';
}

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

bool IsBlank(char16_t unit) {
  return unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n';
}

bool IsSpaceOrTab(char16_t unit) {
  return unit == u' ' || unit == u'\t';
}

// The length of the line end at `at`: 2 for CR LF and LF CR, 1 for a lone CR or LF, 0 for no
// line end.
size_t LineEndAt(std::u16string_view text, size_t at) {
  const char16_t unit = text[at];
  if (unit != u'\r' && unit != u'\n') return 0;
  const char16_t pair = unit == u'\r' ? u'\n' : u'\r';
  return at + 1 < text.size() && text[at + 1] == pair ? 2 : 1;
}

bool IsPauseLine(std::u16string_view line) {
  size_t begin = 0;
  size_t end = line.size();
  while (begin < end && IsBlank(line[begin])) ++begin;
  while (end > begin && IsBlank(line[end - 1])) --end;
  if (begin < end && line[begin] == u'@') ++begin;
  while (begin < end && IsSpaceOrTab(line[begin])) ++begin;
  return EqualsIgnoreAsciiCase(line.substr(begin, end - begin), u"PAUSE");
}

// The path variables a batch gets, in the order of their SET lines.
constexpr PathVariable kPrologueVariables[] = {
    PathVariable::kInstallDir,
    PathVariable::kInstallDrive,
    PathVariable::kBits,
    PathVariable::kUninstallDir,
    PathVariable::kSharedDir,
    PathVariable::kInstallerFilepath,
    PathVariable::kInstallerDir,
    PathVariable::kInstallerFilename,
    PathVariable::kInstallerDrive,
    PathVariable::kSystemDir,
    PathVariable::kDeviceDir,
    PathVariable::kMediaDir,
    PathVariable::kFavoritesDir,
    PathVariable::kFavoritesAllDir,
    PathVariable::kFontDir,
    PathVariable::kDesktopDir,
    PathVariable::kDesktopAllDir,
    PathVariable::kDocumentDir,
    PathVariable::kDocumentAllDir,
    PathVariable::kProductName,
    PathVariable::kProgramsDir,
    PathVariable::kStartMenuAllDir,
    PathVariable::kStartMenuChosen,
    PathVariable::kStartMenuDir,
    PathVariable::kSMProgramsDir,
    PathVariable::kSMProgramsAllDir,
    PathVariable::kStartupDir,
    PathVariable::kStartupAllDir,
    PathVariable::kBootDrive,
    PathVariable::kCommonDir,
    PathVariable::kInetpub,
    PathVariable::kAppDataDir,
    PathVariable::kAppDataAllDir,
    PathVariable::kVersion,
    PathVariable::kOldVersion,
    PathVariable::kOldVersionMajor,
    PathVariable::kOldVersionMinor,
};

}  // namespace

std::string EncodeCodePage1252(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    out.push_back(CodePage1252Byte(text[i]));
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
  }
  return out;
}

std::u16string DecodeCodePage1252(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    text.push_back(value >= 0x80 && value < 0xA0 ? kHighControls[value - 0x80]
                                                 : static_cast<char16_t>(value));
  }
  return text;
}

std::string EncodeBatchText(std::u16string_view text, bool utf8Batches) {
  if (utf8Batches && !IsAscii(text)) return "@chcp 65001 >nul\r\n" + Utf16ToUtf8(text);
  return "@chcp 1252 >nul\r\n" + EncodeCodePage1252(text);
}

bool IsBlankBatchScript(std::u16string_view script) {
  for (char16_t unit : script) {
    if (!IsBlank(unit)) return false;
  }
  return true;
}

std::u16string AppendBatchAddition(std::u16string_view script, std::u16string_view addition) {
  std::u16string text(script);
  if (!text.ends_with(u"\r\n")) text += u"\r\n";
  text += addition;
  return text;
}

std::u16string DropPauseLines(std::u16string_view script) {
  std::u16string kept;
  bool first = true;
  size_t begin = 0;
  for (;;) {
    size_t end = begin;
    while (end < script.size() && LineEndAt(script, end) == 0) ++end;
    const std::u16string_view line = script.substr(begin, end - begin);
    if (!IsPauseLine(line)) {
      if (!first) kept += u"\r\n";
      kept += line;
      first = false;
    }
    if (end == script.size()) break;
    begin = end + LineEndAt(script, end);
  }
  return kept;
}

std::u16string NormalizeLineEnds(std::u16string_view text) {
  std::u16string normal;
  normal.reserve(text.size() + 2);
  for (size_t at = 0; at < text.size();) {
    const size_t end = LineEndAt(text, at);
    if (end == 0) {
      normal.push_back(text[at++]);
    } else {
      normal += u"\r\n";
      at += end;
    }
  }
  if (!normal.ends_with(u"\r\n")) normal += u"\r\n";
  return normal;
}

std::u16string BatchPrologue(PathVariableValueOf valueOf) {
  std::u16string prologue = u"@echo off\r\n";
  for (PathVariable variable : kPrologueVariables) {
    const std::u16string_view token = PathVariableOf(variable).token;
    std::u16string value = valueOf(variable);
    if (variable == PathVariable::kInstallerDrive && !value.empty()) value += u':';
    prologue += u"SET ";
    prologue += token.substr(1, token.size() - 2);
    prologue += u'=';
    prologue += value;
    prologue += u"\r\n";
  }
  return prologue;
}

std::u16string BatchFileText(std::u16string_view prologue, std::u16string_view script,
                             bool dropPauseLines) {
  std::u16string text(prologue);
  text += dropPauseLines ? DropPauseLines(script) : std::u16string(script);
  return NormalizeLineEnds(text);
}

}  // namespace qs
