#include "integration/directory_rights_win.h"

#include <aclapi.h>

#include <string>

#include "base/file_redirection_win.h"
#include "base/text_win.h"

namespace qs {
namespace {

// Owns what the security calls allocate with LocalAlloc.
class LocalMemory {
 public:
  explicit LocalMemory(void* memory = nullptr) : memory_(memory) {}
  ~LocalMemory() {
    if (memory_ != nullptr) ::LocalFree(memory_);
  }
  LocalMemory(const LocalMemory&) = delete;
  LocalMemory& operator=(const LocalMemory&) = delete;

 private:
  void* memory_;
};

}  // namespace

DWORD AddEveryoneFullAccess(PACL oldAcl, PACL* newAcl) {
  *newAcl = nullptr;
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  if (!::AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) {
    return ::GetLastError();
  }
  EXPLICIT_ACCESSW access{};
  access.grfAccessPermissions = GENERIC_ALL;
  access.grfAccessMode = GRANT_ACCESS;
  access.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
  access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
  access.Trustee.ptstrName = static_cast<LPWSTR>(everyone);
  const DWORD error = ::SetEntriesInAclW(1, &access, oldAcl, newAcl);
  ::FreeSid(everyone);
  return error;
}

DWORD GrantEveryoneFullAccess(std::u16string_view folder) {
  std::wstring name = FileSystemPath(AsWide(folder));  // the calls take a mutable name
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (folder.empty() || attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return ERROR_PATH_NOT_FOUND;
  }
  PACL oldAcl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  DWORD error = ::GetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                        nullptr, nullptr, &oldAcl, nullptr, &descriptor);
  LocalMemory descriptorMemory(descriptor);
  if (error != ERROR_SUCCESS) return error;
  PACL newAcl = nullptr;
  error = AddEveryoneFullAccess(oldAcl, &newAcl);
  LocalMemory aclMemory(newAcl);
  if (error != ERROR_SUCCESS) return error;
  return ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                 nullptr, newAcl, nullptr);
}

}  // namespace qs
