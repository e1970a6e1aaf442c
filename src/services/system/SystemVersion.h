#pragma once

#include "json/Value.h"

#include <string_view>

namespace corvane::services {

// {"Name", "ToString", "Platform", "Architecture", "Build", "Major", "Minor"}
// from the text of an os-release file (empty when none could be read) and the
// machine name that uname reports; "Architecture" is left out for machines
// the page has no code for.
json::Value OsVersionAnswer(std::string_view osRelease, std::string_view machine);

// The same for the running system.
json::Value OsVersionAnswer();

}  // namespace corvane::services
