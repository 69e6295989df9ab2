// The documents folder of the GPU tests: a fresh temporary folder that XDG_DOCUMENTS_DIR points
// at from before the first test until the last, so no test reads or writes the user's own
// documents folders and the plugin's documents folder list starts with it.
#pragma once

#include <string>

// The folder XDG_DOCUMENTS_DIR names (without a trailing separator).
const std::string& TestDocumentsFolder();

// The plugin's first documents folder: TestDocumentsFolder() + "/NX7FX/" (not created).
std::string TestPackFolder();
