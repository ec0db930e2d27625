// The registry script as the installer carries it out and the uninstaller reads it back:
// records, their fields with quoting, the key and value paths with their roots, the data of each
// value type, and which records count as the product's own.
#include "integration/registry_script.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "integration/registry_data.h"
#include "integration/registry_ownership.h"

namespace qs {
namespace {

using Records = std::vector<std::vector<std::string>>;

TEST(RegistryScript, RecordsAndFields) {
  struct Case {
    const char* script;
    Records records;
  };
  const Case cases[] = {
      {"\\HKLM\\Software\\Maker\r\n\\HKLM\\Software\\Maker,Name,1,text,0,0\r\n",
       {{"\\HKLM\\Software\\Maker"}, {"\\HKLM\\Software\\Maker", "Name", "1", "text", "0", "0"}}},
      // Blank lines, lone LF or CR, and blanks around fields.
      {"\n\r\n  \t\r\n a , b\t,c \r\rd\n", {{"a", "b", "c"}, {"d"}}},
      // A trailing comma is one more, empty, field.
      {"\\HKCU\\K,,4,1,0,", {{"\\HKCU\\K", "", "4", "1", "0", ""}}},
      // Quoted fields keep commas, line ends and outer blanks; doubled quotes are one.
      {"\\HKLM\\K,\"a,b\",1,\" two\r\nlines \",0,0\r\nnext",
       {{"\\HKLM\\K", "a,b", "1", " two\r\nlines ", "0", "0"}, {"next"}}},
      {"k,\"say \"\"hi\"\"\",\"\"", {{"k", "say \"hi\"", ""}}},
      // A quote inside an unquoted field is an ordinary character.
      {"k,5\" disk,x\r\nnext", {{"k", "5\" disk", "x"}, {"next"}}},
      // An unclosed quote runs to the end of the script.
      {"k,\"open\r\nnext,x", {{"k", "\"open\r\nnext,x"}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitRegistryScript(c.script), c.records) << c.script;
  }
}

TEST(RegistryScript, KeyPathRoots) {
  struct Case {
    const char* path;
    std::optional<RegistryKeyPath> key;
  };
  const Case cases[] = {
      {"\\HKLM\\Software\\Maker", RegistryKeyPath{RegistryRoot::kLocalMachine, "Software\\Maker"}},
      {"\\hklm\\Software\\", RegistryKeyPath{RegistryRoot::kLocalMachine, "Software"}},
      {"\\HKCU\\A", RegistryKeyPath{RegistryRoot::kCurrentUser, "A"}},
      {"\\HkCr\\.txt", RegistryKeyPath{RegistryRoot::kClassesRoot, ".txt"}},
      {"\\HKU\\.DEFAULT\\A", RegistryKeyPath{RegistryRoot::kUsers, ".DEFAULT\\A"}},
      {"\\HKCC\\A", RegistryKeyPath{RegistryRoot::kCurrentConfig, "A"}},
      {"\\HKDD\\A", RegistryKeyPath{RegistryRoot::kDynData, "A"}},
      {"\\HKAU\\Software\\Maker", RegistryKeyPath{RegistryRoot::kAllUsers, "Software\\Maker"}},
      // The root alone names the root key.
      {"\\HKLM", RegistryKeyPath{RegistryRoot::kLocalMachine, ""}},
      {"\\HKLM\\", RegistryKeyPath{RegistryRoot::kLocalMachine, ""}},
      // The all-users root only in upper case; unknown and partial roots are refused.
      {"\\hkau\\Software", std::nullopt},
      {"\\HKAU", std::nullopt},
      {"\\HKLMX\\Software", std::nullopt},
      {"\\HKUS\\A", std::nullopt},
      {"HKLM\\Software", std::nullopt},
      {"\\HKEY_LOCAL_MACHINE\\Software", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseRegistryKeyPath(c.path), c.key) << c.path;
  }
}

// The text of each record, for the message that quotes an illegal one whole; and records
// written back read as they were.
TEST(RegistryScript, RecordTextsAndWritingBack) {
  const std::vector<ScriptRecord> records =
      SplitRegistryScriptRecords("\\HKLM\\K\r\n\r\n a,\"b,\r\nc\",d,e,0\r\nlast");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].text, "\\HKLM\\K");
  EXPECT_EQ(records[1].text, " a,\"b,\r\nc\",d,e,0");
  EXPECT_EQ(records[1].fields, (std::vector<std::string>{"a", "b,\r\nc", "d", "e", "0"}));
  EXPECT_EQ(records[2].text, "last");

  const std::vector<std::string> fields = {"\\HKCU\\K", "say \"hi\"", "1", " x;y ", "0", ""};
  const std::string line = FormatScriptRecord(fields);
  EXPECT_EQ(line, "\\HKCU\\K,\"say \"\"hi\"\"\",1,\" x;y \",0,\r\n");
  EXPECT_EQ(SplitRegistryScript(line + FormatScriptRecord({"\\HKLM\\A"})),
            (Records{fields, {"\\HKLM\\A"}}));
}

TEST(RegistryScript, ValuePathRoots) {
  using R = RegistryRoot;
  struct Case {
    const char* path;
    std::optional<RegistryValuePath> value;
  };
  const Case cases[] = {
      {"\\HKLM\\Software\\Maker\\Value",
       RegistryValuePath{R::kLocalMachine, "Software\\Maker", "Value"}},
      // The leading backslash is optional; long names and any case are roots.
      {"HKCU\\Software\\V", RegistryValuePath{R::kCurrentUser, "Software", "V"}},
      {"\\hkey_classes_root\\.txt\\V", RegistryValuePath{R::kClassesRoot, ".txt", "V"}},
      {"HKEY_USERS\\S-1\\Software\\V", RegistryValuePath{R::kUsers, "S-1\\Software", "V"}},
      {"\\HKCC\\V", RegistryValuePath{R::kCurrentConfig, "", "V"}},
      // One trailing backslash goes; the root alone names the root's default value.
      {"\\HKLM\\Software\\Maker\\", RegistryValuePath{R::kLocalMachine, "Software", "Maker"}},
      {"\\HKLM", RegistryValuePath{R::kLocalMachine, "", ""}},
      // Every user's hive, upper case only.
      {"\\HKAU\\Software\\Maker\\V", RegistryValuePath{R::kAllUsers, "Software\\Maker", "V"}},
      {"\\hkau\\Software\\V", std::nullopt},
      {"\\HKLMX\\Software\\V", std::nullopt},
      {"\\\\HKLM\\Software\\V", std::nullopt},
      {"Software\\V", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseRegistryValuePath(c.path), c.value) << c.path;
  }
}

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> bytes;
  for (int v : values) bytes.push_back(static_cast<uint8_t>(v));
  return bytes;
}

std::vector<uint8_t> BytesOf(std::string_view text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

TEST(RegistryData, EachTypesBytes) {
  struct Case {
    const char* type;
    const char* data;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      // Texts as UTF-16 with their zero; the list of strings with two.
      {"1", "Ab", Bytes({'A', 0, 'b', 0, 0, 0})},
      {"2", "%Path%", Bytes({'%', 0, 'P', 0, 'a', 0, 't', 0, 'h', 0, '%', 0, 0, 0})},
      {"7", "x", Bytes({'x', 0, 0, 0, 0, 0})},
      {"1", "", Bytes({0, 0})},
      {"1", "|\xC3\xA9", Bytes({0xE9, 0, 0, 0})},  // "|" and UTF-8
      {"1", "\xE9", Bytes({0xE9, 0, 0, 0})},       // the ANSI code page (Latin-1 here)
      // Binary: hexadecimal pairs, spaces anywhere, any case; otherwise the text itself.
      {"3", "DE AD be ef", Bytes({0xDE, 0xAD, 0xBE, 0xEF})},
      {"3", "0 1ff", Bytes({0x01, 0xFF})},
      {"3", "ABC", BytesOf("ABC")},
      {"3", "a b c", BytesOf("abc")},
      {"3", "zz", BytesOf("zz")},
      {"3", "", {}},
      // Numbers.
      {"4", "-1", Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
      {"4", "12abc", Bytes({12, 0, 0, 0})},
      {"4", "+258", Bytes({2, 1, 0, 0})},
      {"4", "4294967297", Bytes({1, 0, 0, 0})},
      {"4", "x", Bytes({0, 0, 0, 0})},
      {"11", "4294967296", Bytes({0, 0, 0, 0, 1, 0, 0, 0})},
      {"11", "-1", Bytes({0, 0, 0, 0, 0, 0, 0, 0})},
      {"11", "18446744073709551615x", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
      // Other types, and a type field that is no number: the text's bytes.
      {"0", "raw", BytesOf("raw")},
      {"5", "x y", BytesOf("x y")},
      {"abc", "raw", BytesOf("raw")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RegistryDataBytes(RegistryTypeOf(c.type), c.data, DecodeLatin1), c.bytes)
        << c.type << " " << c.data;
  }
}

// A previous installation's records name its own keys and values, by root and path without
// regard to case; one user's copy is owned through that user's record or the all-users one.
TEST(RegistryOwnership, WhatThePreviousRecordNames) {
  RegistryOwnership owned;
  owned.AddRecordedScript(
      "\\HKLM\\Software\\Maker\r\n"
      "\\hkcu\\Software\\Maker\\,Name,1,x,0,0\r\n"
      "\\HKAU\\Software\\All\r\n"
      "\\HKU\\S-1-5-21-7\\Software\\One,V,1,x,0,1\r\n"
      "\\HKNONE\\Software\\X\r\n"
      "\\HKLM\\Software\\Five,a,b,c,d\r\n");
  using R = RegistryRoot;
  EXPECT_TRUE(owned.OwnsKey(KeyIdentity(R::kLocalMachine, "SOFTWARE\\maker")));
  EXPECT_FALSE(owned.OwnsKey(KeyIdentity(R::kCurrentUser, "Software\\Maker")));
  EXPECT_FALSE(owned.OwnsKey(KeyIdentity(R::kLocalMachine, "Software\\Five")));
  EXPECT_TRUE(owned.OwnsValue(KeyIdentity(R::kCurrentUser, "Software\\Maker"), "NAME"));
  EXPECT_FALSE(owned.OwnsValue(KeyIdentity(R::kCurrentUser, "Software\\Maker"), "Other"));
  EXPECT_FALSE(owned.OwnsValue(KeyIdentity(R::kLocalMachine, "Software\\Maker"), "Name"));
  EXPECT_TRUE(owned.OwnsUserKey("S-1-5-21-9", "Software\\All"));
  EXPECT_TRUE(owned.OwnsUserValue("S-1-5-21-7", "Software\\One", "V"));
  EXPECT_FALSE(owned.OwnsUserValue("S-1-5-21-9", "Software\\One", "V"));

  owned.AddKey(UserKeyIdentity("S-1-5-21-9", "Software\\Made"));
  EXPECT_TRUE(owned.OwnsUserKey("s-1-5-21-9", "software\\made"));
  EXPECT_FALSE(owned.OwnsUserKey("S-1-5-21-7", "Software\\Made"));
}

}  // namespace
}  // namespace qs
