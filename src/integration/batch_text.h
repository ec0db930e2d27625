#pragma once
// The text of a batch file and its bytes as the command interpreter reads them: the product's
// script with the SET lines of the path variables in front, its PAUSE lines dropped for runs
// nobody watches, its line ends made CR LF, and the code page it is written in named on its
// first line (the interpreter decodes a batch in its console code page).
#include <string>
#include <string_view>

#include "integration/path_variables.h"

namespace qs {

// Code page 1252; a character it cannot hold becomes "?" (one "?" for a surrogate pair).
std::string EncodeCodePage1252(std::u16string_view text);
// Code page 1252 to UTF-16. The five bytes the code page leaves undefined become the control
// characters of the same number, as the system's own conversion has them.
std::u16string DecodeCodePage1252(std::string_view bytes);

// "@chcp 65001 >nul\r\n" and the UTF-8 text when the text holds a character outside ASCII and
// the interpreter reads UTF-8 batches (`utf8Batches`: Windows 7 and later); otherwise
// "@chcp 1252 >nul\r\n" and the text in code page 1252.
std::string EncodeBatchText(std::u16string_view text, bool utf8Batches);

// ---- The script ----

// Nothing but spaces, tabs, CR and LF (or nothing at all): there is nothing to run.
bool IsBlankBatchScript(std::u16string_view script);

// A stored script followed by the commands given on the command line: `addition` starts on a
// line of its own, "\r\n" being added when the script does not already end with it.
std::u16string AppendBatchAddition(std::u16string_view script, std::u16string_view addition);

// The script without its PAUSE lines: a line whose text, without spaces, tabs, CR and LF at
// either end, one leading '@' and the spaces and tabs after it, is "PAUSE" in any case. Lines
// end at CR LF, LF CR, a lone CR or a lone LF and are joined again with CR LF.
std::u16string DropPauseLines(std::u16string_view script);

// Every line end (a lone CR, a lone LF, LF CR) made CR LF, and CR LF added at the end when the
// text does not end with it.
std::u16string NormalizeLineEnds(std::u16string_view text);

// "@echo off" and one "SET Name=value" line for each path variable a batch gets, every line
// ending in CR LF. The values are this run's, written as they are (no quotes, no escaping),
// from `valueOf`; InstallerDrive is written with its colon ("C:"). WinDir and Temp get no line:
// the interpreter's environment has its own.
using PathVariableValueOf = std::u16string (*)(PathVariable variable);
std::u16string BatchPrologue(PathVariableValueOf valueOf);

// The whole text of a batch file before encoding: `prologue`, then `script` (without its PAUSE
// lines when `dropPauseLines`), with normalized line ends.
std::u16string BatchFileText(std::u16string_view prologue, std::u16string_view script,
                             bool dropPauseLines);

}  // namespace qs
