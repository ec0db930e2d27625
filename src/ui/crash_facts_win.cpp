#include "ui/crash_facts_win.h"

#include <tlhelp32.h>

#include <string>

#include "base/fatal.h"
#include "base/registry_read_win.h"
#include "base/system_library_win.h"
#include "base/text.h"
#include "base/text_win.h"
#include "files/os_name_win.h"

namespace qs {
namespace {

constexpr int kAddressDigits = static_cast<int>(sizeof(void*) * 2);
constexpr size_t kMaxFrames = 128;
constexpr size_t kMaxSymbolName = 2000;

#if defined(_WIN64)
constexpr const char* kEdition = "x64";
#else
constexpr const char* kEdition = "x86";
#endif

uint64_t Address(const void* pointer) {
  return reinterpret_cast<uintptr_t>(pointer);
}

uint64_t FileTimeUnits(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

void ReadProcessTimes(CrashFacts& facts) {
  FILETIME created, exited, kernel, user, now;
  if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) return;
  ::GetSystemTimeAsFileTime(&now);
  const uint64_t start = FileTimeUnits(created);
  const uint64_t end = FileTimeUnits(now);
  facts.timesKnown = true;
  facts.elapsedTime = FormatProcessTime(end > start ? end - start : 0);
  facts.kernelTime = FormatProcessTime(FileTimeUnits(kernel));
  facts.userTime = FormatProcessTime(FileTimeUnits(user));
}

std::string RegistryUtf8(std::wstring_view key, std::wstring_view value) {
  return WideToUtf8(RegistryText(HKEY_LOCAL_MACHINE, key, value));
}

void ReadSystemFacts(CrashFacts& facts) {
  facts.system = RunningSystemName(0);
  constexpr std::wstring_view kBrowserKey = L"SOFTWARE\\Microsoft\\Internet Explorer";
  facts.browserEngine = RegistryUtf8(kBrowserKey, L"svcVersion");
  if (facts.browserEngine.empty()) facts.browserEngine = RegistryUtf8(kBrowserKey, L"Version");
  constexpr std::wstring_view kOfficeKey =
      L"SOFTWARE\\Microsoft\\Office\\ClickToRun\\Configuration";
  facts.office = RegistryUtf8(kOfficeKey, L"VersionToReport");
  facts.officeDetail = RegistryUtf8(kOfficeKey, L"Platform");
  wchar_t language[128] = {};
  if (::GetLocaleInfoW(MAKELCID(::GetSystemDefaultLangID(), SORT_DEFAULT), LOCALE_SENGLANGUAGE,
                       language, ARRAYSIZE(language)) > 0) {
    facts.language = WideToUtf8(language);
  }
  facts.locale = ::GetUserDefaultLCID();
  facts.codePage = ::GetACP();
}

// The loaded modules through the tool-help snapshot.
void ListModules(CrashFacts& facts) {
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, ::GetCurrentProcessId());
  if (snapshot == INVALID_HANDLE_VALUE) return;
  MODULEENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Module32FirstW(snapshot, &entry); more;
       more = ::Module32NextW(snapshot, &entry)) {
    facts.modules.push_back(
        {Address(entry.modBaseAddr), entry.modBaseSize, WideToUtf8(entry.szExePath)});
  }
  ::CloseHandle(snapshot);
  facts.modulesKnown = !facts.modules.empty();
}

// Symbol names through the debugging-help library, when the system has it.
class SymbolNames {
 public:
  SymbolNames() {
    library_ = LoadSystemLibrary(L"dbghelp.dll");
    auto initialize =
        LibraryFunction<BOOL(WINAPI*)(HANDLE, PCSTR, BOOL)>(library_, "SymInitialize");
    fromAddress_ = LibraryFunction<FromAddressFunction>(library_, "SymFromAddr");
    if (initialize == nullptr || fromAddress_ == nullptr ||
        !initialize(::GetCurrentProcess(), nullptr, TRUE)) {
      fromAddress_ = nullptr;
    }
  }

  std::string NameAt(uint64_t address) const {
    if (fromAddress_ == nullptr) return {};
    std::string buffer(sizeof(Symbol) + kMaxSymbolName, '\0');
    auto* symbol = reinterpret_cast<Symbol*>(buffer.data());
    symbol->sizeOfStruct = kSymbolInfoSize;
    symbol->maxNameLen = kMaxSymbolName;
    DWORD64 displacement = 0;
    if (!fromAddress_(::GetCurrentProcess(), address, &displacement, symbol)) return {};
    return std::string(symbol->name, strnlen(symbol->name, symbol->nameLen));
  }

 private:
  // SYMBOL_INFO of dbghelp.h, whose header the program does not need otherwise.
  struct Symbol {
    ULONG sizeOfStruct;
    ULONG typeIndex;
    ULONG64 reserved[2];
    ULONG index;
    ULONG size;
    ULONG64 modBase;
    ULONG flags;
    ULONG64 value;
    ULONG64 address;
    ULONG registerId;
    ULONG scope;
    ULONG tag;
    ULONG nameLen;
    ULONG maxNameLen;
    CHAR name[1];
  };
  static constexpr ULONG kSymbolInfoSize = sizeof(Symbol);
  using FromAddressFunction = BOOL(WINAPI*)(HANDLE, DWORD64, PDWORD64, Symbol*);

  UniqueModule library_;
  FromAddressFunction fromAddress_ = nullptr;
};

bool ReadFrame(uint64_t framePointer, uintptr_t (&frame)[2]) {
  SIZE_T read = 0;
  return ::ReadProcessMemory(::GetCurrentProcess(), reinterpret_cast<const void*>(framePointer),
                             frame, sizeof frame, &read) &&
         read == sizeof frame;
}

// Follows the chain of frame pointers: each frame holds the caller's frame pointer and the
// return address. Code built without frame pointers ends the chain early; the walk only reads
// memory that can be read.
void WalkStack(uint64_t framePointer, CrashFacts& facts) {
  const SymbolNames symbols;
  const uint64_t ownStart = Address(::GetModuleHandleW(nullptr));
  const std::string ownName = ModuleNameAt(facts.modules, ownStart);
  while (facts.stack.size() < kMaxFrames && framePointer % sizeof(void*) == 0) {
    uintptr_t frame[2];
    if (!ReadFrame(framePointer, frame) || frame[1] == 0) break;
    StackFrame entry;
    entry.framePointer = framePointer;
    entry.returnAddress = frame[1];
    entry.module = ModuleNameAt(facts.modules, entry.returnAddress);
    entry.symbol = symbols.NameAt(entry.returnAddress);
    // Outside the program's own module this export is what a stripped neighbour resolves to,
    // not where the address really lies.
    if (entry.symbol == "CoInitializeEx" && entry.module != ownName) entry.symbol.clear();
    if (entry.symbol.size() > kMaxSymbolName) entry.symbol.resize(kMaxSymbolName);
    facts.stack.push_back(std::move(entry));
    // A frame further down the stack would loop.
    if (frame[0] <= framePointer) break;
    framePointer = frame[0];
  }
}

}  // namespace

CrashInfo CrashInfoOf(const EXCEPTION_POINTERS& exception) {
  CrashInfo info;
  const EXCEPTION_RECORD& record = *exception.ExceptionRecord;
  info.code = record.ExceptionCode;
  info.address = Address(record.ExceptionAddress);
  if (info.code == kAccessViolationCode && record.NumberParameters >= 2) {
    info.writeAccess = record.ExceptionInformation[0] != 0;
    info.memoryAddress = record.ExceptionInformation[1];
  }
  const CONTEXT& c = *exception.ContextRecord;
#if defined(_WIN64)
  constexpr int kWide = 16;
  info.registers = {
      {"Flags", c.EFlags, 8}, {"RAX", c.Rax, kWide}, {"RBX", c.Rbx, kWide}, {"RCX", c.Rcx, kWide},
      {"RDX", c.Rdx, kWide},  {"RDI", c.Rdi, kWide}, {"RSI", c.Rsi, kWide}, {"R8", c.R8, kWide},
      {"R9", c.R9, kWide},    {"R10", c.R10, kWide}, {"R11", c.R11, kWide}, {"R12", c.R12, kWide},
      {"R13", c.R13, kWide},  {"R14", c.R14, kWide}, {"R15", c.R15, kWide}, {"RIP", c.Rip, kWide},
      {"RBP", c.Rbp, kWide},  {"RSP", c.Rsp, kWide}, {"CS", c.SegCs, 8},    {"DS", c.SegDs, 8},
      {"ES", c.SegEs, 8},     {"FS", c.SegFs, 8},    {"GS", c.SegGs, 8},    {"SS", c.SegSs, 8},
  };
#else
  info.registers = {
      {"Flags", c.EFlags}, {"EAX", c.Eax},  {"EBX", c.Ebx},  {"ECX", c.Ecx},
      {"EDX", c.Edx},      {"EDI", c.Edi},  {"ESI", c.Esi},  {"EIP", c.Eip},
      {"EBP", c.Ebp},      {"ESP", c.Esp},  {"CS", c.SegCs}, {"DS", c.SegDs},
      {"ES", c.SegEs},     {"FS", c.SegFs}, {"GS", c.SegGs}, {"SS", c.SegSs},
  };
#endif
  return info;
}

CrashFacts GatherCrashFacts(const CONTEXT& context, uint32_t mainThreadId) {
  CrashFacts facts;
  facts.product = std::string("Quillonet Setup 29.0.6 ") + kEdition;
  facts.addressDigits = kAddressDigits;
  facts.threadId = ::GetCurrentThreadId();
  facts.mainThreadId = mainThreadId;
  ReadProcessTimes(facts);
  ReadSystemFacts(facts);
  facts.earlierOutOfMemory = OutOfMemoryOccurred();
  ListModules(facts);
#if defined(_WIN64)
  WalkStack(context.Rbp, facts);
#else
  WalkStack(context.Ebp, facts);
#endif
  return facts;
}

}  // namespace qs
