#pragma once

#include "package/WebResourceArchive.h"

#include <string>

namespace corvane::pack {

// Checks that the archive would start: a manifest that is a JSON object, the
// main window's settings entry it names as a JSON object, and its start page.
// Entries are looked up as the host looks them up. Throws std::runtime_error
// with one sentence naming what is missing; `dirName` names the folder in it.
void CheckPackage(const package::TWebResourceArchive& archive, const std::string& dirName);

}  // namespace corvane::pack
