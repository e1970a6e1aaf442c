#pragma once

#include <string>
#include <string_view>

namespace corvane::services {

// The user's date, time and number forms as the process found them at start.
// Settings files store typed values in these forms, so they must not change
// while the host runs.
struct TLocaleForms {
    // strftime-style patterns with composite directives (%D, %T, %r, %R, %F)
    // spelled out; only the directives of LocaleDateTime.h remain.
    std::string DateFormat;
    std::string TimeFormat;
    std::string AmText;
    std::string PmText;
    std::string DecimalSeparator;
};

// The forms of the current snapshot; the first call takes it from the
// environment (LC_ALL, LC_TIME, LANG...).
const TLocaleForms& LocaleForms();

// Takes the snapshot again from the named locale ("" means the environment).
// Returns false, keeping the old snapshot, when that locale is not installed.
// Start-up takes it once; tests switch locales with it.
bool TakeLocaleSnapshot(const std::string& localeName = "");

// Equal when the texts (UTF-8) differ at most in letter case under the
// snapshot locale's case rules.
bool SameLocaleText(std::string_view a, std::string_view b);

}  // namespace corvane::services
