#include "integration/install_drive_win.h"

#include <windows.h>
// windows.h first
#include <winioctl.h>

#include <string>

#include "base/handle_win.h"
#include "base/text_scan.h"

namespace qs {

InstallDriveFacts InstallDriveFactsOf(std::u16string_view path) {
  InstallDriveFacts facts;
  if (path.size() < 2 || path[1] != u':' || !IsDriveLetter(path[0])) return facts;
  facts.letter = path[0];
  const UINT oldMode = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  const std::wstring root = {static_cast<wchar_t>(facts.letter), L':', L'\\'};
  facts.removable = ::GetDriveTypeW(root.c_str()) == DRIVE_REMOVABLE;
  if (facts.removable) {
    // No access rights are needed to ask a device for its properties.
    const std::wstring device = {L'\\', L'\\', L'.', L'\\', static_cast<wchar_t>(facts.letter),
                                 L':'};
    UniqueFileHandle handle(::CreateFileW(device.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
    if (handle) {
      facts.deviceOpened = true;
      STORAGE_PROPERTY_QUERY query = {};
      query.PropertyId = StorageDeviceProperty;
      query.QueryType = PropertyStandardQuery;
      STORAGE_DEVICE_DESCRIPTOR descriptor = {};
      DWORD returned = 0;
      if (::DeviceIoControl(handle.Get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof(query),
                            &descriptor, sizeof(descriptor), &returned, nullptr) &&
          returned >= offsetof(STORAGE_DEVICE_DESCRIPTOR, BusType) + sizeof(descriptor.BusType)) {
        facts.busType = static_cast<uint32_t>(descriptor.BusType);
      }
    }
  }
  ::SetErrorMode(oldMode);
  return facts;
}

}  // namespace qs
