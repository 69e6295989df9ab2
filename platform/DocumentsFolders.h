// The pack's folders in the user's documents locations, where a user drops files for the
// plugin ("perf_on", logo pictures). The list is ordered for searching; each entry ends in the
// "NX7FX" folder and a path separator. Paths are UTF-8 where the system gives UTF-8 (the
// Windows shell folder), else as the environment gives them.
#pragma once

#include "platform/Platform.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// This system's list, built on the first call that finds any folder; later calls answer the
// same list. On Windows the shell is asked for the documents folder at most once per process.
std::vector<std::string> DocumentsFolders();

// The Windows list: the shell's documents folder (empty when unknown) + "\NX7FX\", then
// "%OneDrive%", "%USERPROFILE%" and "%PUBLIC%" each + "\Documents\NX7FX\", skipping unset
// variables and keeping duplicates.
std::vector<std::string> WindowsDocumentsFolders(const std::string& shellDocuments, const EnvironmentLookup& env);

// The POSIX list: $XDG_DOCUMENTS_DIR, or $HOME/Documents when that is unset or empty, then
// $HOME; each + "/NX7FX/".
std::vector<std::string> PosixDocumentsFolders(const EnvironmentLookup& env);

// The macOS list: $HOME/Documents + "/NX7FX/"; empty when HOME is unset or empty.
std::vector<std::string> MacDocumentsFolders(const EnvironmentLookup& env);

#ifdef _WIN32
// The shell's personal documents folder in UTF-8 (SHGetFolderPathW from shell32.dll, loaded at
// run time); empty when the library, the function or the folder is unavailable.
std::string ShellDocumentsFolder();
#endif

}  // namespace platform
