#include "integration/restore_point_win.h"

#include <aclapi.h>
#include <objbase.h>

#include <array>
#include <cstdio>

#include "base/system_error_win.h"
#include "base/system_library_win.h"
#include "base/text_win.h"

namespace qs {
namespace {

// The layouts of srrestoreptapi.h, which packs them to single bytes.
#pragma pack(push, 1)
struct RestorePointInfo {
  DWORD eventType;
  DWORD pointType;
  INT64 sequence;
  WCHAR description[256];
};
struct RestoreManagerStatus {
  DWORD status;
  INT64 sequence;
};
#pragma pack(pop)

using SetRestorePointFunction = BOOL(WINAPI*)(RestorePointInfo*, RestoreManagerStatus*);

constexpr DWORD kComExecute = 1;       // COM_RIGHTS_EXECUTE
constexpr DWORD kComExecuteLocal = 2;  // COM_RIGHTS_EXECUTE_LOCAL
// No activate-as-activator (0x1000) and no custom marshalling (0x2000).
constexpr DWORD kComCapabilities = 0x3000;

class Sid {
 public:
  Sid() = default;
  ~Sid() {
    if (sid_ != nullptr) ::FreeSid(sid_);
  }
  Sid(const Sid&) = delete;
  Sid& operator=(const Sid&) = delete;

  // An identity of the NT authority with one or two sub-authorities.
  bool Make(DWORD first, DWORD second = 0, BYTE count = 1) {
    SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
    return ::AllocateAndInitializeSid(&authority, count, first, second, 0, 0, 0, 0, 0, 0, &sid_) !=
           FALSE;
  }
  PSID Get() const { return sid_; }

 private:
  PSID sid_ = nullptr;
};

std::u16string ComSecurityFailure(std::u16string_view why) {
  return u"Failed to initialize COM security: " + std::u16string(why);
}

class SystemRestorePoints : public RestorePointSystem {
 public:
  // The restore service runs as local system and calls back into this process: it, the
  // administrators and the service accounts may call, at the privacy level, and only to
  // identify this process, never to act as it.
  std::u16string InitializeComSecurity() override {
    static constexpr std::array<const char16_t*, 5> kSidFailures = {
        u"Unable to create admin SID.", u"Unable to create local service SID.",
        u"Unable to create network service SID.", u"Unable to create self SID.",
        u"Unable to create local system SID."};
    std::array<Sid, 5> sids;
    const bool made[5] = {
        sids[0].Make(SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 2),
        sids[1].Make(SECURITY_LOCAL_SERVICE_RID),
        sids[2].Make(SECURITY_NETWORK_SERVICE_RID),
        sids[3].Make(SECURITY_PRINCIPAL_SELF_RID),
        sids[4].Make(SECURITY_LOCAL_SYSTEM_RID),
    };
    for (size_t i = 0; i < sids.size(); ++i) {
      if (!made[i]) return ComSecurityFailure(kSidFailures[i]);
    }
    std::array<EXPLICIT_ACCESSW, 5> entries{};
    for (size_t i = 0; i < entries.size(); ++i) {
      entries[i].grfAccessPermissions = kComExecute | kComExecuteLocal;
      entries[i].grfAccessMode = SET_ACCESS;
      entries[i].grfInheritance = NO_INHERITANCE;
      entries[i].Trustee.TrusteeForm = TRUSTEE_IS_SID;
      entries[i].Trustee.TrusteeType = TRUSTEE_IS_GROUP;
      entries[i].Trustee.ptstrName = static_cast<LPWSTR>(sids[i].Get());
    }
    PACL acl = nullptr;
    if (::SetEntriesInAclW(static_cast<ULONG>(entries.size()), entries.data(), nullptr, &acl) !=
        ERROR_SUCCESS) {
      return ComSecurityFailure(u"Unable to create ACL.");
    }
    std::u16string failure;
    SECURITY_DESCRIPTOR descriptor;
    if (!::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION)) {
      failure = u"Unable to create security descriptor.";
    } else if (!::SetSecurityDescriptorOwner(&descriptor, sids[0].Get(), FALSE)) {
      failure = u"Unable to set owner.";
    } else if (!::SetSecurityDescriptorGroup(&descriptor, sids[0].Get(), FALSE)) {
      failure = u"Unable to set group.";
    } else if (!::SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE)) {
      failure = u"Unable to set ACL.";
    } else {
      const HRESULT result = ::CoInitializeSecurity(
          &descriptor, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_PKT_PRIVACY,
          RPC_C_IMP_LEVEL_IDENTIFY, nullptr, static_cast<DWORD>(kComCapabilities), nullptr);
      if (FAILED(result)) {
        char code[16];
        std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(result));
        failure = u"Error 0x" + U16(code) + u": " + SystemErrorU16(static_cast<DWORD>(result));
      }
    }
    ::LocalFree(acl);
    return failure.empty() ? failure : ComSecurityFailure(failure);
  }

  std::u16string Load() override {
    if (!library_) library_ = LoadSystemLibrary(L"srclient.dll");
    if (!library_) return u"System Restore is not present.";
    setRestorePoint_ = LibraryFunction<SetRestorePointFunction>(library_, "SRSetRestorePointW");
    if (setRestorePoint_ == nullptr) return u"SRSetRestorePointW is not present.";
    return {};
  }

  RestorePointCall SetRestorePoint(uint32_t eventType, uint32_t pointType, int64_t sequence,
                                   std::wstring_view description) override {
    RestorePointCall call;
    if (setRestorePoint_ == nullptr) return call;
    RestorePointInfo info{};
    info.eventType = eventType;
    info.pointType = pointType;
    info.sequence = sequence;
    description.copy(info.description, std::size(info.description) - 1);
    RestoreManagerStatus status{};
    call.succeeded = setRestorePoint_(&info, &status) != FALSE;
    call.status = status.status;
    call.sequence = status.sequence;
    return call;
  }

  std::u16string ErrorText(uint32_t status) override { return SystemErrorU16(status); }

 private:
  UniqueModule library_;
  SetRestorePointFunction setRestorePoint_ = nullptr;
};

}  // namespace

RestorePointSystem& RealRestorePointSystem() {
  static SystemRestorePoints system;
  return system;
}

bool BeginRestorePoint(RestorePointSystem& system, std::wstring_view description,
                       RestorePointState& state, std::u16string& reason) {
  state.sequence = 0;
  reason = system.InitializeComSecurity();
  if (!reason.empty()) return false;
  reason = system.Load();
  if (!reason.empty()) return false;
  const RestorePointCall call = system.SetRestorePoint(kBeginSystemChange, kApplicationInstall, 0,
                                                       description.substr(0, 255));
  if (call.succeeded) {
    state.sequence = call.sequence;
    return true;
  }
  if (call.status == kRestoreServiceDisabled) {
    reason = u"System Restore is turned off.";
  } else if (call.status == 0) {
    // A failure without a status (Wine's System Restore answers every call so) would read
    // "The operation completed successfully".
    reason = u"System Restore is not available.";
  } else {
    reason =
        u"Failed, code " + U16(std::to_string(call.status)) + u": " + system.ErrorText(call.status);
  }
  return false;
}

bool EndRestorePoint(RestorePointSystem& system, RestorePointState& state) {
  if (state.sequence == 0) return false;
  const int64_t sequence = state.sequence;
  state.sequence = 0;
  return system.SetRestorePoint(kEndSystemChange, kApplicationInstall, sequence, {}).succeeded;
}

}  // namespace qs
