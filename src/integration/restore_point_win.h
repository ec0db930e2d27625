#pragma once
// The System Restore point that brackets an installation: begun before the first change and
// ended after the last, so that the user can return to the state before the product. The
// system is reached through RestorePointSystem, which tests replace to see the calls.
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace qs {

// SRSetRestorePointW's event types and the kind of change.
inline constexpr uint32_t kBeginSystemChange = 100;
inline constexpr uint32_t kEndSystemChange = 101;
inline constexpr uint32_t kApplicationInstall = 0;
// The status System Restore gives when its service is switched off.
inline constexpr uint32_t kRestoreServiceDisabled = ERROR_SERVICE_DISABLED;  // 1058

// What one SRSetRestorePointW call gave.
struct RestorePointCall {
  bool succeeded = false;
  uint32_t status = 0;   // the system's status when it failed
  int64_t sequence = 0;  // the restore point's number when it succeeded
};

class RestorePointSystem {
 public:
  virtual ~RestorePointSystem() = default;
  // Sets the process's COM security so that the restore service may call back: empty, or why
  // it could not ("Unable to create ACL.", "Error 0x80010119: ...").
  virtual std::u16string InitializeComSecurity() = 0;
  // Loads srclient.dll and finds SRSetRestorePointW: empty, or why it could not.
  virtual std::u16string Load() = 0;
  virtual RestorePointCall SetRestorePoint(uint32_t eventType, uint32_t pointType, int64_t sequence,
                                           std::wstring_view description) = 0;
  // The system's text for a status.
  virtual std::u16string ErrorText(uint32_t status) = 0;
};

// The system's own; one per process (the library stays loaded).
RestorePointSystem& RealRestorePointSystem();

// The restore point of this run: the number the system gave when it was begun (0: none).
struct RestorePointState {
  int64_t sequence = 0;
};

// Begins the restore point named `description` (at most 255 characters of it are used).
// False with the reason, a text for the log, when none was begun.
bool BeginRestorePoint(RestorePointSystem& system, std::wstring_view description,
                       RestorePointState& state, std::u16string& reason);
// Ends the restore point begun before and forgets it. False when none was begun or ending it
// failed.
bool EndRestorePoint(RestorePointSystem& system, RestorePointState& state);

}  // namespace qs
