#include "integration/batch_text.h"

#include <gtest/gtest.h>

#include <string>

namespace qs {
namespace {

TEST(BatchTextTest, CodePage1252HoldsLatin1AndItsOwnHighCharacters) {
  struct Case {
    std::u16string text;
    std::string bytes;
  };
  const Case cases[] = {
      {u"del \"C:\\x.txt\"", "del \"C:\\x.txt\""},
      {u"Caf\u00E9 \u00FF", "Caf\xE9 \xFF"},
      {u"\u20AC \u2019 \u0178 \u017E", "\x80 \x92 \x9F \x9E"},  // the bytes 0x80-0x9F
      {u"\u0081\u008D", "\x81\x8D"},  // undefined bytes keep their control characters
      {u"\u0080\u0099", "??"},        // other controls there have no byte
      {u"\u0151\u4E2D", "??"},        // Hungarian o, a Chinese character
      {u"a\U0001F600b", "a?b"},       // one question mark for a surrogate pair
      {u"a\xD800"
       u"b",
       "a?b"},  // a lone surrogate
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeCodePage1252(c.text), c.bytes);
  }
}

TEST(BatchTextTest, UnicodeBatchesAreUtf8OnlyWhereTheInterpreterReadsIt) {
  const std::u16string ascii = u"rd \"C:\\App\"\r\n";
  const std::u16string accented = u"rd \"C:\\Caf\u00E9\"\r\n";
  const std::u16string chinese = u"rd \"C:\\\u4E2D\"\r\n";

  EXPECT_EQ(EncodeBatchText(ascii, true), "@chcp 1252 >nul\r\nrd \"C:\\App\"\r\n");
  EXPECT_EQ(EncodeBatchText(accented, true), "@chcp 65001 >nul\r\nrd \"C:\\Caf\xC3\xA9\"\r\n");
  EXPECT_EQ(EncodeBatchText(chinese, true), "@chcp 65001 >nul\r\nrd \"C:\\\xE4\xB8\xAD\"\r\n");
  EXPECT_EQ(EncodeBatchText(accented, false), "@chcp 1252 >nul\r\nrd \"C:\\Caf\xE9\"\r\n");
  EXPECT_EQ(EncodeBatchText(chinese, false), "@chcp 1252 >nul\r\nrd \"C:\\?\"\r\n");
}

TEST(BatchTextTest, CodePage1252DecodesEveryByteToWhatEncodesBackToIt) {
  std::string bytes;
  for (int value = 1; value < 256; ++value) bytes.push_back(static_cast<char>(value));
  const std::u16string text = DecodeCodePage1252(bytes);
  EXPECT_EQ(text.size(), bytes.size());
  EXPECT_EQ(EncodeCodePage1252(text), bytes);
  EXPECT_EQ(DecodeCodePage1252("\x80\x9F\xE9"), u"\u20AC\u0178\u00E9");
}

TEST(BatchTextTest, BlankScriptsHaveNothingToRun) {
  EXPECT_TRUE(IsBlankBatchScript(u""));
  EXPECT_TRUE(IsBlankBatchScript(u" \t\r\n\n\r "));
  EXPECT_FALSE(IsBlankBatchScript(u"\r\n@\r\n"));
  EXPECT_FALSE(IsBlankBatchScript(u"\f"));  // only spaces, tabs and line ends are blank
}

TEST(BatchTextTest, AdditionStartsOnALineOfItsOwn) {
  struct Case {
    std::u16string script;
    std::u16string addition;
    std::u16string text;
  };
  const Case cases[] = {
      {u"echo a", u"echo b", u"echo a\r\necho b"},
      {u"echo a\r\n", u"echo b", u"echo a\r\necho b"},
      {u"echo a\n", u"echo b", u"echo a\n\r\necho b"},  // only CR LF counts as the end
      {u"", u"echo b", u"\r\necho b"},
      {u"echo a", u"", u"echo a\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AppendBatchAddition(c.script, c.addition), c.text);
  }
}

TEST(BatchTextTest, PauseLinesAreDroppedWhateverTheirLineEnds) {
  struct Case {
    std::u16string script;
    std::u16string kept;
  };
  const Case cases[] = {
      {u"@ pause", u""},
      {u" \t@\tPause \t", u""},
      {u"PAUSE\r\n", u""},
      {u"echo a\rpause\nb\n\rc\r\nPaUsE", u"echo a\r\nb\r\nc"},
      {u"echo a\r\n\r\npause\r\necho b\r\n", u"echo a\r\n\r\necho b\r\n"},
      // Anything else on the line keeps it.
      {u"pause >nul", u"pause >nul"},
      {u"@@pause", u"@@pause"},
      {u"echo pause", u"echo pause"},
      {u"pauses", u"pauses"},
      {u"p\u00E1use", u"p\u00E1use"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DropPauseLines(c.script), c.kept);
  }
}

TEST(BatchTextTest, LineEndsBecomeCrLfWithOneAtTheEnd) {
  struct Case {
    std::u16string text;
    std::u16string normal;
  };
  const Case cases[] = {
      {u"a\r\nb\r\n", u"a\r\nb\r\n"},   {u"a\nb", u"a\r\nb\r\n"},
      {u"a\rb\r", u"a\r\nb\r\n"},       {u"a\n\rb", u"a\r\nb\r\n"},  // LF CR is one line end
      {u"a\r\r\nb", u"a\r\n\r\nb\r\n"},                              // a lone CR, then CR LF
      {u"a\n\n\r\r", u"a\r\n\r\n\r\n"},                              // LF, LF CR, CR
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormalizeLineEnds(c.text), c.normal);
  }
}

// Each variable's value is its own token, so the lines show which variable each one names.
std::u16string TokenValue(PathVariable variable) {
  if (variable == PathVariable::kInstallerDrive) return u"D";
  return std::u16string(PathVariableOf(variable).token);
}

std::u16string NoInstallerDrive(PathVariable variable) {
  return variable == PathVariable::kInstallerDrive ? u"" : TokenValue(variable);
}

TEST(BatchTextTest, PrologueSetsThePathVariablesInItsOrder) {
  const char16_t* names[] = {
      u"InstallDir",      u"InstallDrive",      u"Bits",
      u"UninstallDir",    u"SharedDir",         u"InstallerFilepath",
      u"InstallerDir",    u"InstallerFilename", u"InstallerDrive",
      u"SystemDir",       u"DeviceDir",         u"MediaDir",
      u"FavoritesDir",    u"FavoritesAllDir",   u"FontDir",
      u"DesktopDir",      u"DesktopAllDir",     u"DocumentDir",
      u"DocumentAllDir",  u"ProductName",       u"ProgramsDir",
      u"StartMenuAllDir", u"StartMenuChosen",   u"StartMenuDir",
      u"SMProgramsDir",   u"SMProgramsAllDir",  u"StartupDir",
      u"StartupAllDir",   u"BootDrive",         u"CommonDir",
      u"Inetpub",         u"AppDataDir",        u"AppDataAllDir",
      u"Version",         u"OldVersion",        u"OldVersionMajor",
      u"OldVersionMinor",
  };
  std::u16string expected = u"@echo off\r\n";
  for (const char16_t* name : names) {
    const std::u16string value =
        std::u16string_view(name) == u"InstallerDrive" ? u"D:" : u"%" + std::u16string(name) + u"%";
    expected += u"SET " + std::u16string(name) + u"=" + value + u"\r\n";
  }
  EXPECT_EQ(BatchPrologue(TokenValue), expected);

  // No drive (a UNC path): no colon either.
  const std::u16string withoutDrive = BatchPrologue(NoInstallerDrive);
  EXPECT_NE(withoutDrive.find(u"\r\nSET InstallerDrive=\r\nSET SystemDir="), std::u16string::npos);
}

TEST(BatchTextTest, BatchFileTextIsPrologueAndScriptWithNormalLineEnds) {
  const std::u16string prologue = u"@echo off\r\nSET A=1\r\n";
  EXPECT_EQ(BatchFileText(prologue, u"echo a\n@pause\rb", true),
            u"@echo off\r\nSET A=1\r\necho a\r\nb\r\n");
  EXPECT_EQ(BatchFileText(prologue, u"echo a\n@pause\rb", false),
            u"@echo off\r\nSET A=1\r\necho a\r\n@pause\r\nb\r\n");
}

}  // namespace
}  // namespace qs
