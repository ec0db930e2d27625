#include "integration/command_interpreter_win.h"

#include <windows.h>

#include "base/file_redirection_win.h"
#include "core/system_actions_win.h"
#include "files/os_name_win.h"

namespace qs {

std::wstring InterpreterArgument(const std::wstring& path) {
  std::wstring argument = FileSystemPath(path);
  const DWORD needed = ::GetShortPathNameW(argument.c_str(), nullptr, 0);
  if (needed != 0) {
    std::wstring shortPath(needed, L'\0');
    const DWORD length = ::GetShortPathNameW(argument.c_str(), shortPath.data(), needed);
    if (length != 0 && length < needed) argument.assign(shortPath, 0, length);
  }
  if (argument.find_first_of(L" &()[]{}^=;!'+,`~") != std::wstring::npos) {
    argument = L"\"" + argument + L"\"";
  }
  return argument;
}

std::wstring InterpreterCommandLine(std::wstring_view command) {
  std::wstring line = L"\"" + CommandInterpreter() + L"\" /c ";
  if (!command.empty() && command.front() == L'"') {
    line += L'"';
    line += command;
    line += L'"';
  } else {
    line += command;
  }
  return line;
}

bool InterpreterReadsUtf8() {
  const OsFacts& system = RunningSystem();
  return system.platform == OsPlatform::kWindowsNt &&
         (system.major > 6 || (system.major == 6 && system.minor >= 1));
}

}  // namespace qs
