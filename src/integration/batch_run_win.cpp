#include "integration/batch_run_win.h"

#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/file_redirection_win.h"
#include "base/file_win.h"
#include "base/handle_win.h"
#include "base/system_error_win.h"
#include "base/text.h"
#include "base/text_win.h"
#include "core/install_steps_win.h"
#include "core/product_win.h"
#include "core/step_timing_win.h"
#include "files/deferred_operations_win.h"
#include "integration/batch_text.h"
#include "integration/command_interpreter_win.h"
#include "integration/path_variables_win.h"
#include "integration/shell_folders_win.h"
#include "ui/messages_win.h"

namespace qs {
namespace {

constexpr wchar_t kBatchName[] = L"SETUPBAT.BAT";
constexpr wchar_t kCaptureName[] = L"qs_batch.log";
// How often the wait looks at the batch; the windows' messages run in between.
constexpr DWORD kPollMs = 75;
// New names tried for the batch folder before giving up.
constexpr unsigned kFolderAttempts = 100;
// The captured output the log takes at most; a batch that prints more is cut there.
constexpr uint64_t kCaptureLimit = 4u << 20;

DWORD LastErrorOr(DWORD fallback) {
  const DWORD error = ::GetLastError();
  return error != 0 ? error : fallback;
}

struct LocalMemoryTraits {
  static HLOCAL Invalid() { return nullptr; }
  static bool IsValid(HLOCAL memory) { return memory != nullptr; }
  static void Close(HLOCAL memory) { ::LocalFree(memory); }
};
using UniqueLocalMemory = UniqueResource<HLOCAL, LocalMemoryTraits>;

// Access for this account and the system only, not inherited from above. A user's own %Temp%
// admits nobody else anyway, but the temporary folder of a service account
// (C:\Windows\Temp) lets every user create files in the folders made there. Null when the
// account cannot be read; the folder then takes the rights of the temporary folder.
UniqueLocalMemory OwnerOnlyDescriptor() {
  UniqueHandle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Receive())) return {};
  DWORD size = 0;
  ::GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
  if (size == 0) return {};
  std::vector<uint8_t> buffer(size);
  if (!::GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) return {};
  const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
  wchar_t* sidText = nullptr;
  if (!::ConvertSidToStringSidW(user->User.Sid, &sidText)) return {};
  const UniqueLocalMemory sidMemory(sidText);
  const std::wstring sddl = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;" + std::wstring(sidText) + L")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
    return {};
  }
  return UniqueLocalMemory(descriptor);
}

std::wstring Hex(uint32_t value) {
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  std::wstring text(8, L'0');
  for (size_t i = 8; i-- > 0; value >>= 4) text[i] = kDigits[value & 0xF];
  return text;
}

// A name nobody can know in advance closely enough to take every one the run tries.
std::wstring FolderName(unsigned attempt) {
  LARGE_INTEGER counter = {};
  ::QueryPerformanceCounter(&counter);
  const uint32_t mix = counter.LowPart ^ (attempt * 0x9E3779B9u) ^ ::GetTickCount();
  return L"qs-batch-" + Hex(::GetCurrentProcessId()) + L"-" + Hex(mix);
}

// The folder of one batch run: made new (never one that already exists, which someone else
// could have prepared), and removed with the batch and its capture file when the run is over.
class BatchFolder {
 public:
  BatchFolder() = default;
  BatchFolder(const BatchFolder&) = delete;
  BatchFolder& operator=(const BatchFolder&) = delete;

  ~BatchFolder() {
    if (!created_) return;
    const std::wstring batch = File(kBatchName);
    const DWORD attributes = ::GetFileAttributesW(Redirected(batch));
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      ::SetFileAttributesW(Redirected(batch), attributes & ~FILE_ATTRIBUTE_READONLY);
    }
    ::DeleteFileW(Redirected(batch));
    ::DeleteFileW(Redirected(File(kCaptureName)));
    // A capture file still held open (by a program the batch started) goes at the restart, and
    // the folder after it.
    if (!::RemoveDirectoryW(Redirected(path_)) && removeAtRestart_) DeleteAtRestart(path_);
  }

  // 0 or the system error.
  DWORD Create() {
    const std::wstring temp = TempDir();
    const UniqueLocalMemory descriptor = OwnerOnlyDescriptor();
    SECURITY_ATTRIBUTES security = {};
    security.nLength = sizeof security;
    security.lpSecurityDescriptor = descriptor.Get();
    DWORD error = ERROR_ALREADY_EXISTS;
    for (unsigned attempt = 0; attempt < kFolderAttempts && error == ERROR_ALREADY_EXISTS;
         ++attempt) {
      path_ = temp + L"\\" + FolderName(attempt);
      if (::CreateDirectoryW(Redirected(path_), descriptor ? &security : nullptr)) {
        created_ = true;
        return 0;
      }
      error = LastErrorOr(ERROR_CANNOT_MAKE);
    }
    return error;
  }

  std::wstring File(const wchar_t* name) const { return path_ + L"\\" + name; }
  void RemoveAtRestart() { removeAtRestart_ = true; }

 private:
  std::wstring path_;
  bool created_ = false;
  bool removeAtRestart_ = false;
};

// A new file holding `bytes`; 0 or the system error.
DWORD WriteNewFile(const std::wstring& path, std::string_view bytes) {
  UniqueFileHandle file(::CreateFileW(Redirected(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return LastErrorOr(ERROR_GEN_FAILURE);
  return WriteAllBytes(file.Get(),
                       ByteSpan(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// The installation folder once it exists (a folder that denies access exists too); %Temp%
// before.
std::wstring WorkingFolder() {
  const std::u16string& installDir = CurrentFolders().installDir;
  if (!installDir.empty()) {
    const DWORD attributes = ::GetFileAttributesW(Redirected(installDir));
    if (attributes != INVALID_FILE_ATTRIBUTES ? (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                                              : ::GetLastError() == ERROR_ACCESS_DENIED) {
      return std::wstring(AsWide(installDir));
    }
  }
  return TempDir();
}

// Error boxes name the file; automatic runs show none.
void ReportFailure(const wchar_t* what, const std::wstring& path, DWORD error) {
  if (AutomaticMode()) return;
  ShowMessage(what + path + L"\".\r\n\r\n" + SystemErrorTextWide(error), L"Error",
              MessageIcon::kError);
}

// `commandLine` started in `folder`; 0 or the system error.
DWORD StartInterpreter(std::wstring commandLine, const std::wstring& folder, bool hidden,
                       UniqueHandle& process) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  if (hidden) {
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
  }
  const std::wstring directory = FileSystemPath(folder);
  PROCESS_INFORMATION started = {};
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                        nullptr, directory.c_str(), &startup, &started)) {
    return LastErrorOr(ERROR_GEN_FAILURE);
  }
  process.Reset(started.hProcess);
  const UniqueHandle thread(started.hThread);
  return 0;
}

// The main thread waits here; the progress page and the background window keep answering.
void WaitWithMessages(HANDLE process) {
  while (::WaitForSingleObject(process, kPollMs) == WAIT_TIMEOUT) PumpMessages();
}

// The output, in the code page the batch set for its console, without trailing blanks.
std::u16string ReadCapture(const std::wstring& path, bool utf8) {
  InputFile file;
  if (!file.Open(path)) return {};
  std::string bytes(static_cast<size_t>(file.Size() < kCaptureLimit ? file.Size() : kCaptureLimit),
                    '\0');
  if (!bytes.empty() && !file.ReadAt(0, bytes.data(), bytes.size())) return {};
  file.Close();
  const size_t end = bytes.find_last_not_of(" \t\r\n");
  bytes.resize(end == std::string::npos ? 0 : end + 1);
  return utf8 ? Utf8ToUtf16(bytes) : DecodeCodePage1252(bytes);
}

void CopyCapture(const std::wstring& path, bool utf8, const BatchCapture& capture,
                 BatchFolder& folder) {
  const std::u16string output = ReadCapture(path, utf8);
  if (!output.empty()) {
    *capture.log += u"\r\nRunning ";
    *capture.log += capture.title;
    *capture.log += u"...\r\n" + output + u"\r\n\r\n";
  }
  if (!::DeleteFileW(Redirected(path)) && DeleteAtRestart(path)) folder.RemoveAtRestart();
}

}  // namespace

bool RunBatch(std::u16string_view script, bool hidden, const BatchCapture* capture) {
  if (IsBlankBatchScript(script)) return true;
  const std::u16string text =
      BatchFileText(BatchPrologue(PathVariableValue), script, hidden || AutomaticMode());
  const std::string bytes = EncodeBatchText(text, InterpreterReadsUtf8());

  BatchFolder folder;
  DWORD error = folder.Create();
  const std::wstring batchPath = folder.File(kBatchName);
  if (error == 0) error = WriteNewFile(batchPath, bytes);
  if (error != 0) {
    ReportFailure(L"Unable to create batch file \"", batchPath, error);
    return false;
  }

  std::wstring command = InterpreterArgument(batchPath);
  std::wstring capturePath;
  if (capture != nullptr && capture->log != nullptr && !capture->title.empty()) {
    capturePath = folder.File(kCaptureName);
    if (const DWORD captureError = WriteNewFile(capturePath, {})) {
      *capture->log += u"Failed to create batch output capture file.  ";
      *capture->log += SystemErrorU16(captureError) + u"\r\n";
      capturePath.clear();
    } else {
      command += L" > " + InterpreterArgument(capturePath);
    }
  }
  UniqueHandle process;
  error = StartInterpreter(InterpreterCommandLine(command), WorkingFolder(), hidden, process);
  if (error != 0) {
    ReportFailure(L"Unable to launch batch file \"", batchPath, error);
    return false;
  }
  WaitWithMessages(process.Get());
  // The exit code says nothing the run acts on.
  if (!capturePath.empty()) {
    CopyCapture(capturePath, bytes.starts_with("@chcp 65001"), *capture, folder);
  }
  return true;
}

}  // namespace qs
