#include "ui/crash_send_win.h"

#include <windows.h>
#include <winhttp.h>

#include "base/system_library_win.h"

namespace qs {
namespace {

using OpenFunction = HINTERNET(WINAPI*)(LPCWSTR, DWORD, LPCWSTR, LPCWSTR, DWORD);
using ConnectFunction = HINTERNET(WINAPI*)(HINTERNET, LPCWSTR, INTERNET_PORT, DWORD);
using OpenRequestFunction = HINTERNET(WINAPI*)(HINTERNET, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR,
                                               LPCWSTR*, DWORD);
using SendRequestFunction = BOOL(WINAPI*)(HINTERNET, LPCWSTR, DWORD, LPVOID, DWORD, DWORD,
                                          DWORD_PTR);
using ReceiveResponseFunction = BOOL(WINAPI*)(HINTERNET, LPVOID);
using CloseHandleFunction = BOOL(WINAPI*)(HINTERNET);
using CrackUrlFunction = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPURL_COMPONENTS);
using SetTimeoutsFunction = BOOL(WINAPI*)(HINTERNET, int, int, int, int);

// A crashed process must not hang on a server that never answers: every step gets at most this.
constexpr int kTimeoutMs = 15000;

struct WinHttp {
  UniqueModule module;
  OpenFunction open = nullptr;
  ConnectFunction connect = nullptr;
  OpenRequestFunction openRequest = nullptr;
  SendRequestFunction sendRequest = nullptr;
  ReceiveResponseFunction receiveResponse = nullptr;
  CloseHandleFunction closeHandle = nullptr;
  CrackUrlFunction crackUrl = nullptr;
  SetTimeoutsFunction setTimeouts = nullptr;

  bool Load() {
    module = LoadSystemLibrary(L"winhttp.dll");
    open = LibraryFunction<OpenFunction>(module, "WinHttpOpen");
    connect = LibraryFunction<ConnectFunction>(module, "WinHttpConnect");
    openRequest = LibraryFunction<OpenRequestFunction>(module, "WinHttpOpenRequest");
    sendRequest = LibraryFunction<SendRequestFunction>(module, "WinHttpSendRequest");
    receiveResponse = LibraryFunction<ReceiveResponseFunction>(module, "WinHttpReceiveResponse");
    closeHandle = LibraryFunction<CloseHandleFunction>(module, "WinHttpCloseHandle");
    crackUrl = LibraryFunction<CrackUrlFunction>(module, "WinHttpCrackUrl");
    setTimeouts = LibraryFunction<SetTimeoutsFunction>(module, "WinHttpSetTimeouts");
    return open && connect && openRequest && sendRequest && receiveResponse && closeHandle &&
           crackUrl && setTimeouts;
  }
};

// An internet handle, closed through the library that made it.
class InternetHandle {
 public:
  InternetHandle(const WinHttp& http, HINTERNET handle) : http_(http), handle_(handle) {}
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  ~InternetHandle() {
    if (handle_ != nullptr) http_.closeHandle(handle_);
  }
  HINTERNET Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  const WinHttp& http_;
  HINTERNET handle_;
};

}  // namespace

bool SendForm(std::wstring_view endpoint, const std::vector<FormField>& fields) {
  WinHttp http;
  if (!http.Load()) return false;
  const std::wstring address(endpoint);
  wchar_t host[256] = {};
  URL_COMPONENTS parts = {};
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = host;
  parts.dwHostNameLength = ARRAYSIZE(host);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!http.crackUrl(address.c_str(), 0, 0, &parts)) return false;
  std::wstring path(parts.lpszUrlPath != nullptr ? parts.lpszUrlPath : L"/",
                    parts.lpszUrlPath != nullptr ? parts.dwUrlPathLength : 1);
  if (parts.lpszExtraInfo != nullptr) path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);

  InternetHandle session(http, http.open(L"Quillonet Setup", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                         WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return false;
  http.setTimeouts(session.Get(), kTimeoutMs, kTimeoutMs, kTimeoutMs, kTimeoutMs);
  InternetHandle connection(http, http.connect(session.Get(), host, parts.nPort, 0));
  if (!connection) return false;
  const DWORD secure = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
  InternetHandle request(
      http, http.openRequest(connection.Get(), L"POST", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                             WINHTTP_DEFAULT_ACCEPT_TYPES, secure));
  if (!request) return false;

  std::string body = MultipartFormBody(fields);
  // The headers are ASCII; the Content-Length line is WinHTTP's own.
  const std::wstring headers = L"Content-Type: multipart/form-data; boundary=AaB03x\r\n";
  if (!http.sendRequest(request.Get(), headers.c_str(), static_cast<DWORD>(headers.size()),
                        body.data(), static_cast<DWORD>(body.size()),
                        static_cast<DWORD>(body.size()), 0)) {
    return false;
  }
  return http.receiveResponse(request.Get(), nullptr) != FALSE;
}

}  // namespace qs
