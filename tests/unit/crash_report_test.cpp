#include "ui/crash_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qs {
namespace {

CrashFacts SmallFacts() {
  CrashFacts facts;
  facts.product = "Quillonet Setup 29.0.6 x86";
  facts.threadId = 12;
  facts.mainThreadId = 7;
  facts.system = "Windows 10";
  facts.browserEngine = "11.0";
  facts.language = "English";
  facts.locale = 0x409;
  facts.codePage = 1252;
  facts.modulesKnown = true;
  facts.modules = {{0x400000, 0x1000, "C:\\setup\\setup.exe"}};
  facts.stack = {{0x12FF00, 0x400123, "setup.exe", ""}, {0x12FF40, 0x77001234, "", "Start"}};
  return facts;
}

CrashInfo AccessViolation() {
  CrashInfo info;
  info.code = 0xC0000005;
  info.address = 0x400010;
  info.writeAccess = true;
  info.memoryAddress = 0x10;
  const char* names[] = {"Flags", "EAX", "EBX", "ECX", "EDX", "EDI", "ESI", "EIP",
                         "EBP",   "ESP", "CS",  "DS",  "ES",  "FS",  "GS",  "SS"};
  uint64_t value = 0;
  for (const char* name : names) info.registers.push_back({name, value++, 8});
  return info;
}

TEST(CrashReport, ExceptionNames) {
  EXPECT_STREQ(ExceptionName(0xC0000005), "Illegal memory access.");
  EXPECT_STREQ(ExceptionName(0xC00000FD), "Stack overflow.");
  EXPECT_STREQ(ExceptionName(0xE06D7363), "Visual C++ structured exception handling.");
  // Unknown codes, and the table's end marker, have no text.
  EXPECT_STREQ(ExceptionName(0x12345678), "");
  EXPECT_STREQ(ExceptionName(0xFFFFFFFF), "");
  EXPECT_STREQ(ExceptionName(kProgramFaultCode), "");
}

TEST(CrashReport, AccessViolationWholeText) {
  std::string text = "earlier\r\n";
  BuildCrashReport(AccessViolation(), SmallFacts(), text);
  EXPECT_EQ(text,
            "earlier\r\n"
            "Exception: Illegal memory access.\r\n"
            "\r\nProduct: Quillonet Setup 29.0.6 x86\r\n"
            "Exception code: C0000005\r\n"
            "Address: 00400010\r\n"
            "Module: setup.exe\r\n"
            "Read/write: write\r\n"
            "Memory address: 00000010\r\n"
            "Thread ID: 12  Main Thread: 7\r\n"
            "OS: Windows 10\r\n"
            "IE: 11.0\r\n"
            "Language: English\r\n"
            "Locale: 0x00000409  Codepage: 1252\r\n"
            "\r\nCPU Registers:\r\nFlags: 00000000"
            "\r\n  EAX: 00000001\r\n  EBX: 00000002\r\n  ECX: 00000003\r\n  EDX: 00000004"
            "\r\n  EDI: 00000005\r\n  ESI: 00000006\r\n  EIP: 00000007\r\n  EBP: 00000008"
            "\r\n  ESP: 00000009\r\n   CS: 0000000A\r\n   DS: 0000000B\r\n   ES: 0000000C"
            "\r\n   FS: 0000000D\r\n   GS: 0000000E\r\n   SS: 0000000F"
            "\r\n\r\nModules:\r\n"
            "00400000 00400FFF C:\\setup\\setup.exe\r\n"
            "\r\nCall Stack:\r\n"
            "0012FF00 00400123 setup.exe\r\n"
            "0012FF40 77001234  Start\r\n");
}

// The 64-bit set: wider values, names aligned the same way, 16-digit addresses.
TEST(CrashReport, SixtyFourBitRegistersAndAddresses) {
  CrashInfo info;
  info.code = 0xC0000094;
  info.address = 0x140001000;
  info.registers = {
      {"Flags", 0x246, 8}, {"RAX", 0x1122334455667788, 16}, {"R8", 1, 16}, {"CS", 0x33, 8}};
  CrashFacts facts = SmallFacts();
  facts.addressDigits = 16;
  facts.modules = {{0x140000000, 0x10000, "C:\\setup\\setup.exe"}};
  facts.stack.clear();
  std::string text;
  BuildCrashReport(info, facts, text);
  EXPECT_NE(text.find("Exception: Integer divide by zero.\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Address: 0000000140001000\r\nModule: setup.exe\r\n"), std::string::npos);
  EXPECT_EQ(text.find("Read/write"), std::string::npos);
  EXPECT_NE(text.find("Flags: 00000246\r\n  RAX: 1122334455667788\r\n   R8: 0000000000000001"
                      "\r\n   CS: 00000033\r\n\r\nModules:\r\n"
                      "0000000140000000 000000014000FFFF C:\\setup\\setup.exe\r\n"),
            std::string::npos)
      << text;
}

TEST(CrashReport, UnknownCodeReadAccessAndMissingFacts) {
  CrashInfo info;
  info.code = 0xC0000005;
  info.memoryAddress = 0xDEAD;
  CrashFacts facts = SmallFacts();
  facts.modulesKnown = false;
  facts.modules.clear();
  facts.timesKnown = true;
  facts.elapsedTime = "0:00:01.500";
  facts.kernelTime = "0:00:00.010";
  facts.userTime = "0:00:00.020";
  facts.office = "16.0";
  facts.officeDetail = "x64";
  std::string text;
  BuildCrashReport(info, facts, text);
  EXPECT_NE(text.find("Read/write: read\r\nMemory address: 0000DEAD\r\n"), std::string::npos);
  EXPECT_EQ(text.find("Module"), std::string::npos) << text;
  EXPECT_NE(text.find("Process/kernel/user time: 0:00:01.500 / 0:00:00.010 / 0:00:00.020\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("IE: 11.0\r\nOffice: 16.0 (x64)\r\nLanguage"), std::string::npos);

  info.code = 0x12345678;
  text.clear();
  BuildCrashReport(info, facts, text);
  EXPECT_EQ(text.substr(0, 13), "Exception: \r\n");
  EXPECT_EQ(text.find("Read/write"), std::string::npos);
}

TEST(CrashReport, ProgramFaultHasNoProcessorState) {
  CrashInfo info = AccessViolation();
  info.code = kProgramFaultCode;
  info.faultMessage = "Internal Fatal Error\r\nModule: x.cpp\r\nLine: 3";
  std::string text;
  BuildCrashReport(info, SmallFacts(), text);
  EXPECT_EQ(
      text.rfind("Fatal error: Internal Fatal Error\r\nModule: x.cpp\r\nLine: 3\r\n\r\nProduct", 0),
      0u)
      << text;
  for (const char* absent :
       {"Exception", "Address:", "Module: setup", "Read/write", "CPU", "EAX"}) {
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;
  }
  for (const char* present : {"Thread ID: 12", "OS: Windows 10", "\r\nModules:\r\n",
                              "\r\nCall Stack:\r\n0012FF00 00400123 setup.exe\r\n"}) {
    EXPECT_NE(text.find(present), std::string::npos) << present << "\n" << text;
  }
}

TEST(CrashReport, EarlierOutOfMemoryUnlessThisIsIt) {
  struct Case {
    uint32_t code;
    const char* message;
    bool earlier;
    bool noted;
  };
  const Case cases[] = {
      {0xC0000005, "", true, true},
      {0xC0000005, "", false, false},
      {kProgramFaultCode, "Internal Fatal Error", true, true},
      {kProgramFaultCode, "Out Of Memory\r\n\r\nMake sure the hard drive is not full.", true,
       false},
  };
  for (const Case& c : cases) {
    CrashInfo info;
    info.code = c.code;
    info.faultMessage = c.message;
    CrashFacts facts = SmallFacts();
    facts.earlierOutOfMemory = c.earlier;
    std::string text;
    BuildCrashReport(info, facts, text);
    EXPECT_EQ(text.find("Codepage: 1252\r\nA previous out-of-memory condition occurred.\r\n") !=
                  std::string::npos,
              c.noted)
        << c.message;
  }
}

TEST(CrashReport, NumbersAndTimes) {
  EXPECT_EQ(HexDigits(0xABC, 8), "00000ABC");
  EXPECT_EQ(HexDigits(0xFFFFFFFFFFFFFFFF, 16), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(HexDigits(0x1234567890, 8), "34567890");
  EXPECT_EQ(FormatProcessTime(0), "0:00:00.000");
  EXPECT_EQ(FormatProcessTime(((3600ull + 61) * 1000 + 7) * 10000), "1:01:01.007");
  const std::vector<LoadedModule> modules = {{0x1000, 0x100, "C:\\a\\one.dll"},
                                             {0x2000, 0x10, "two.dll"}};
  EXPECT_EQ(ModuleNameAt(modules, 0x10FF), "one.dll");
  EXPECT_EQ(ModuleNameAt(modules, 0x1100), "");
  EXPECT_EQ(ModuleNameAt(modules, 0x2000), "two.dll");
}

TEST(CrashReportForm, MultipartBodyAndHeaders) {
  const std::string body = MultipartFormBody({{"from", "a@b"}, {"body", "x\r\n--AaB03x"}});
  EXPECT_EQ(body,
            "--AaB03x\r\nContent-Disposition: form-data; name=\"from\"\r\n\r\na@b\r\n"
            "--AaB03x\r\nContent-Disposition: form-data; name=\"body\"\r\n\r\nx\r\n--AaB03x\r\n"
            "--AaB03x--\r\n");
  EXPECT_EQ(MultipartFormBody({}), "--AaB03x--\r\n");
  EXPECT_EQ(MultipartFormHeaders(body.size()),
            "Content-Type: multipart/form-data; boundary=AaB03x\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\n\r\n");
}

TEST(CrashReportForm, FieldsWithAndWithoutAddressAndComments) {
  const std::vector<FormField> bare = CrashReportForm("REPORT\r\n", "s@x", "setup.exe", "", "");
  ASSERT_EQ(bare.size(), 4u);
  EXPECT_EQ(bare[0].name, "from");
  EXPECT_EQ(bare[0].value, "s@x");
  EXPECT_EQ(bare[1].name, "body");
  EXPECT_EQ(bare[1].value, "REPORT\r\n");
  EXPECT_EQ(bare[2].name, "subject");
  EXPECT_EQ(bare[2].value, "Exception - Installer 29.0.6: setup.exe");
  EXPECT_EQ(bare[3].name, "headers");
  EXPECT_EQ(bare[3].value, "X-Vantoreal-Internal: 2\r\n");

  const std::vector<FormField> full =
      CrashReportForm("REPORT\r\n", "s@x", "setup.exe", "me@y", "clicked Next");
  EXPECT_EQ(full[1].value, "REPORT\r\n\r\nEmail: me@y\r\n\r\nComments:\r\nclicked Next");
  EXPECT_EQ(full[3].value,
            "X-Vantoreal-Internal: 2\r\nX-Exception-Email: me@y\r\nReply-To: me@y\r\n");

  const std::vector<FormField> commentsOnly = CrashReportForm("R", "s@x", "setup.exe", "", "steps");
  EXPECT_EQ(commentsOnly[1].value, "R\r\nComments:\r\nsteps");
  EXPECT_EQ(commentsOnly[3].value, "X-Vantoreal-Internal: 2\r\n");
}

}  // namespace
}  // namespace qs
