#pragma once
// How a batch file is handed to the command interpreter (core/system_actions_win.h
// CommandInterpreter), and what the interpreter reads.
#include <string>
#include <string_view>

namespace qs {

// A file as the interpreter's argument: its short (8.3) path, which has no spaces. Where the
// volume keeps no short names the long path comes back. It is quoted when it holds a character
// the interpreter would take for its own (a space, "&", "(", "^" and the others its help
// lists). The interpreter sees no redirection of ours, so it is told where the file really is.
std::wstring InterpreterArgument(const std::wstring& path);

// The command line that has the interpreter carry out `command` and end:
// "\"interpreter\" /c command". The interpreter drops the first and the last quote of a command
// that begins with one (unless it is nothing but one quoted program name), so such a command
// gets one more pair of quotes around it.
std::wstring InterpreterCommandLine(std::wstring_view command);

// From Windows 7 on the interpreter reads a UTF-8 batch once told so ("@chcp 65001").
bool InterpreterReadsUtf8();

}  // namespace qs
