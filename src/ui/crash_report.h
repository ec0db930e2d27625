#pragma once
// The crash report: the text that describes an unhandled exception or a fault of the program
// itself, and the form that carries it to the maker's support address. Everything here is
// plain text work; the Windows side gathers the facts and shows and sends the result.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

// The code a fault of the program itself (an internal error, memory exhausted) is reported
// under: such a report carries a message instead of a processor state.
inline constexpr uint32_t kProgramFaultCode = 0xD1EB17CC;
inline constexpr uint32_t kAccessViolationCode = 0xC0000005;

// The text of an exception code; empty when the code is not a known one.
const char* ExceptionName(uint32_t code);

// One register as the report lists it: its name (right-aligned to five columns) and its value
// with `digits` hexadecimal digits.
struct RegisterValue {
  const char* name = "";
  uint64_t value = 0;
  int digits = 8;
};

struct LoadedModule {
  uint64_t start = 0;
  uint64_t size = 0;
  std::string path;
};

struct StackFrame {
  uint64_t framePointer = 0;
  uint64_t returnAddress = 0;
  std::string module;  // the file name of the module holding the return address
  std::string symbol;  // empty when none is known
};

// What the exception filter received, or the program's own fault.
struct CrashInfo {
  uint32_t code = 0;
  uint64_t address = 0;
  bool writeAccess = false;    // access violations: a write (else a read)
  uint64_t memoryAddress = 0;  // access violations: the address touched
  // The flags first, then the general registers, then the segment registers.
  std::vector<RegisterValue> registers;
  std::string faultMessage;  // the program's own faults (code kProgramFaultCode)

  bool IsProgramFault() const { return code == kProgramFaultCode; }
};

// What the process and the system say about themselves at the time of the crash.
struct CrashFacts {
  std::string product;  // name, version and edition
  int addressDigits = 8;
  uint32_t threadId = 0;
  uint32_t mainThreadId = 0;
  bool timesKnown = false;
  std::string elapsedTime;
  std::string kernelTime;
  std::string userTime;
  std::string system;
  std::string browserEngine;
  std::string office;  // empty: no office suite found
  std::string officeDetail;
  std::string language;
  uint32_t locale = 0;
  uint32_t codePage = 0;
  bool earlierOutOfMemory = false;
  bool modulesKnown = false;
  std::vector<LoadedModule> modules;
  std::vector<StackFrame> stack;
};

// `value` as `digits` upper-case hexadecimal digits.
std::string HexDigits(uint64_t value, int digits);

// A duration in units of 100 ns as "h:mm:ss.mmm".
std::string FormatProcessTime(uint64_t hundredNanoseconds);

// The file name of the module whose range holds `address`; empty when none does.
std::string ModuleNameAt(const std::vector<LoadedModule>& modules, uint64_t address);

// Appends the report of `info` to `text`.
void BuildCrashReport(const CrashInfo& info, const CrashFacts& facts, std::string& text);

// ---- The form sent to the support address ----

struct FormField {
  std::string name;
  std::string value;
};

inline constexpr std::string_view kFormBoundary = "AaB03x";

// The multipart form of `fields` in their order; values go as they are.
std::string MultipartFormBody(const std::vector<FormField>& fields);
// The request headers that go with a body of `bodyLength` bytes.
std::string MultipartFormHeaders(size_t bodyLength);

// The fields of a report sent by the user: "from", "body", "subject" and "headers". `email`
// and `comments` are what the user typed (either may be empty).
std::vector<FormField> CrashReportForm(std::string_view report, std::string_view sender,
                                       std::string_view programName, std::string_view email,
                                       std::string_view comments);

}  // namespace qs
