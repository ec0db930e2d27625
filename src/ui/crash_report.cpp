#include "ui/crash_report.h"

#include <cstdio>

namespace qs {
namespace {

struct ExceptionText {
  uint32_t code;
  const char* text;
};

constexpr ExceptionText kExceptionNames[] = {
    {0xC0000005, "Illegal memory access."},
    {0xC000008C, "Array element is out of bounds."},
    {0x80000003, "Breakpoint encountered."},
    {0x80000002, "Misaligned memory access."},
    {0xC000008D,
     "One of the operands in a floating-point operation is denormal (too small to represent)."},
    {0xC000008E, "Floating-point division by zero."},
    {0xC000008F, "Floating-point operation cannot be represented exactly as a decimal fraction."},
    {0xC0000090, "Invalid floating point operation."},
    {0xC0000091,
     "The exponent of a floating-point operation is greater than the magnitude allowed by the "
     "corresponding type."},
    {0xC0000092,
     "The stack overflowed or underflowed as the result of a floating-point operation."},
    {0xC0000093,
     "The exponent of a floating-point operation is less than the magnitude allowed by the "
     "corresponding type."},
    {0xC000001D, "Invalid instruction executed."},
    {0xC0000006, "Failed to load page into physical memory."},
    {0xC0000094, "Integer divide by zero."},
    {0xC0000095, "Integer overflow."},
    {0xC0000026, "An exception handler returned an invalid disposition."},
    {0xC0000025, "Cannot continue after a noncontinuable exception occurred."},
    {0xC0000096, "Attempt to execute a privileged instruction."},
    {0x80000004, "Single step."},
    {0xC00000FD, "Stack overflow."},
    {0xC000013A, "Ctrl+C pressed."},
    {0x80000001, "Memory Allocated as PAGE_GUARD by VirtualAlloc() was accessed."},
    {0xC0000017,
     "Called by HeapAlloc() if you specify HEAP_GENERATE_EXCEPTIONS and there is no memory or "
     "heap corruption."},
    {0xC015000F,
     "The activation context being deactivated is not the most recently activated one."},
    {0xE06D7363, "Visual C++ structured exception handling."},
};

// The message of the out-of-memory fault: such a report does not also say that memory ran out
// earlier.
constexpr std::string_view kOutOfMemoryMessage = "Out Of Memory";

std::string_view FileNameOf(std::string_view path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// "EAX" as "  EAX", "CS" as "   CS": the values line up.
std::string RegisterLabel(std::string_view name) {
  std::string label = "\r\n";
  if (name.size() < 5) label.append(5 - name.size(), ' ');
  label.append(name);
  label += ": ";
  return label;
}

void AppendRegisters(const CrashInfo& info, std::string& text) {
  if (info.registers.empty()) return;
  text += "\r\nCPU Registers:\r\n";
  for (size_t i = 0; i < info.registers.size(); ++i) {
    const RegisterValue& value = info.registers[i];
    if (i == 0) {
      text += value.name;
      text += ": ";
    } else {
      text += RegisterLabel(value.name);
    }
    text += HexDigits(value.value, value.digits);
  }
}

void AppendSystemLines(const CrashFacts& facts, std::string& text) {
  text += "OS: " + facts.system + "\r\n";
  text += "IE: " + facts.browserEngine + "\r\n";
  if (!facts.office.empty()) {
    text += "Office: " + facts.office + " (" + facts.officeDetail + ")\r\n";
  }
  text += "Language: " + facts.language + "\r\n";
  text += "Locale: 0x" + HexDigits(facts.locale, 8) +
          "  Codepage: " + std::to_string(facts.codePage) + "\r\n";
}

}  // namespace

const char* ExceptionName(uint32_t code) {
  for (const ExceptionText& entry : kExceptionNames) {
    if (entry.code == code) return entry.text;
  }
  return "";
}

std::string HexDigits(uint64_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i) {
    text[static_cast<size_t>(i)] = kDigits[value & 0xF];
    value >>= 4;
  }
  return text;
}

std::string FormatProcessTime(uint64_t hundredNanoseconds) {
  const uint64_t milliseconds = hundredNanoseconds / 10000;
  char text[48];
  std::snprintf(
      text, sizeof text, "%lu:%02u:%02u.%03u", static_cast<unsigned long>(milliseconds / 3600000),
      static_cast<unsigned>(milliseconds / 60000 % 60),
      static_cast<unsigned>(milliseconds / 1000 % 60), static_cast<unsigned>(milliseconds % 1000));
  return text;
}

std::string ModuleNameAt(const std::vector<LoadedModule>& modules, uint64_t address) {
  for (const LoadedModule& module : modules) {
    if (address >= module.start && address - module.start < module.size) {
      return std::string(FileNameOf(module.path));
    }
  }
  return {};
}

void BuildCrashReport(const CrashInfo& info, const CrashFacts& facts, std::string& text) {
  const bool fault = info.IsProgramFault();
  if (fault) {
    text += "Fatal error: " + info.faultMessage + "\r\n";
  } else {
    text += std::string("Exception: ") + ExceptionName(info.code) + "\r\n";
  }
  text += "\r\nProduct: " + facts.product + "\r\n";
  if (!fault) {
    text += "Exception code: " + HexDigits(info.code, 8) + "\r\n";
    text += "Address: " + HexDigits(info.address, facts.addressDigits) + "\r\n";
    if (facts.modulesKnown) text += "Module: " + ModuleNameAt(facts.modules, info.address) + "\r\n";
    if (info.code == kAccessViolationCode) {
      text += std::string("Read/write: ") + (info.writeAccess ? "write" : "read") + "\r\n";
      text += "Memory address: " + HexDigits(info.memoryAddress, facts.addressDigits) + "\r\n";
    }
  }
  text += "Thread ID: " + std::to_string(facts.threadId) +
          "  Main Thread: " + std::to_string(facts.mainThreadId) + "\r\n";
  if (facts.timesKnown) {
    text += "Process/kernel/user time: " + facts.elapsedTime + " / " + facts.kernelTime + " / " +
            facts.userTime + "\r\n";
  }
  AppendSystemLines(facts, text);
  const bool isOutOfMemoryFault =
      fault && std::string_view(info.faultMessage).substr(0, kOutOfMemoryMessage.size()) ==
                   kOutOfMemoryMessage;
  if (facts.earlierOutOfMemory && !isOutOfMemoryFault) {
    text += "A previous out-of-memory condition occurred.\r\n";
  }
  if (!fault) AppendRegisters(info, text);
  if (facts.modulesKnown) {
    text += "\r\n\r\nModules:\r\n";
    for (const LoadedModule& module : facts.modules) {
      text += HexDigits(module.start, facts.addressDigits) + " " +
              HexDigits(module.start + module.size - 1, facts.addressDigits) + " " + module.path +
              "\r\n";
    }
  }
  text += "\r\nCall Stack:\r\n";
  for (const StackFrame& frame : facts.stack) {
    text += HexDigits(frame.framePointer, facts.addressDigits) + " " +
            HexDigits(frame.returnAddress, facts.addressDigits) + " " + frame.module;
    if (!frame.symbol.empty()) text += " " + frame.symbol;
    text += "\r\n";
  }
}

std::string MultipartFormBody(const std::vector<FormField>& fields) {
  std::string body;
  for (const FormField& field : fields) {
    body += "--";
    body += kFormBoundary;
    body += "\r\nContent-Disposition: form-data; name=\"" + field.name + "\"\r\n\r\n";
    body += field.value + "\r\n";
  }
  body += "--";
  body += kFormBoundary;
  body += "--\r\n";
  return body;
}

std::string MultipartFormHeaders(size_t bodyLength) {
  return "Content-Type: multipart/form-data; boundary=" + std::string(kFormBoundary) +
         "\r\nContent-Length: " + std::to_string(bodyLength) + "\r\n\r\n";
}

std::vector<FormField> CrashReportForm(std::string_view report, std::string_view sender,
                                       std::string_view programName, std::string_view email,
                                       std::string_view comments) {
  std::string headers = "X-Vantoreal-Internal: 2";
  headers += "\r\n";
  std::string body(report);
  if (!email.empty()) {
    const std::string address(email);
    headers += "X-Exception-Email: " + address + "\r\nReply-To: " + address + "\r\n";
    body += "\r\nEmail: " + address + "\r\n";
  }
  if (!comments.empty()) {
    body += "\r\nComments:\r\n";
    body += comments;
  }
  return {
      {"from", std::string(sender)},
      {"body", std::move(body)},
      {"subject", "Exception - Installer 29.0.6: " + std::string(programName)},
      {"headers", std::move(headers)},
  };
}

}  // namespace qs
