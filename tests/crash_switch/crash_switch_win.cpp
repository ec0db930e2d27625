// The crash switch of the test build of the installer program (quillonet-setup-crash.exe). With
// QUILLONET_CRASH set to "access:TEXT" the run writes to an address that does not exist, and
// with "fault:TEXT" it stops on an internal error, when the progress page first shows an item
// that contains TEXT. Everything else is the program as it ships.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "base/fatal.h"
#include "ui/user_interface_win.h"

namespace qs {
namespace {

enum class CrashKind { kAccess, kFault };

void CrashNow(CrashKind kind) {
  if (kind == CrashKind::kFault) InternalFatalError(__FILE__, __LINE__);
  // Through a volatile address, so the compiler cannot tell the write will fail.
  volatile uintptr_t address = 0x10;
  *reinterpret_cast<volatile int*>(address) = 1;
}

// The program's user interface, unchanged, except that it crashes at the chosen item.
class CrashingUserInterface : public UserInterface {
 public:
  CrashingUserInterface(std::unique_ptr<UserInterface> inner, CrashKind kind, std::wstring item)
      : inner_(std::move(inner)), kind_(kind), item_(std::move(item)) {}

  MessageAnswer ShowMessageBox(const MessageRequest& request) override {
    return inner_->ShowMessageBox(request);
  }
  PageResult ShowPage(const PageRequest& request) override { return inner_->ShowPage(request); }
  void OpenProgressPage(const ProgressPageRequest& request) override {
    inner_->OpenProgressPage(request);
  }
  void CloseProgressPage() override { inner_->CloseProgressPage(); }
  void SetProgress(int percent) override { inner_->SetProgress(percent); }
  void ShowProgressText(std::wstring_view text) override { inner_->ShowProgressText(text); }
  void ShowCurrentItem(std::wstring_view text) override {
    inner_->ShowCurrentItem(text);
    if (text.find(item_) != std::wstring_view::npos) CrashNow(kind_);
  }
  void ShowBackground(const BackgroundSettings& settings, bool minimised) override {
    inner_->ShowBackground(settings, minimised);
  }
  CrashReportResult ShowCrashReport(const CrashReportRequest& request) override {
    return inner_->ShowCrashReport(request);
  }

 private:
  std::unique_ptr<UserInterface> inner_;
  CrashKind kind_;
  std::wstring item_;
};

}  // namespace

void ArmCrashSwitch() {
  wchar_t value[512] = {};
  const DWORD length = ::GetEnvironmentVariableW(L"QUILLONET_CRASH", value, ARRAYSIZE(value));
  if (length == 0 || length >= ARRAYSIZE(value)) return;
  std::wstring setting(value, length);
  const size_t colon = setting.find(L':');
  if (colon == std::wstring::npos) return;
  const std::wstring kind = setting.substr(0, colon);
  if (kind != L"access" && kind != L"fault") return;
  std::unique_ptr<UserInterface> inner = ReplaceUserInterface(nullptr);
  ReplaceUserInterface(std::make_unique<CrashingUserInterface>(
      std::move(inner), kind == L"fault" ? CrashKind::kFault : CrashKind::kAccess,
      setting.substr(colon + 1)));
}

}  // namespace qs
