#include "services/ini/LocaleForms.h"

#include "base/Unicode.h"
#include "services/ini/LocaleDateTime.h"

#include <langinfo.h>
#include <locale.h>

#include <cwctype>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>

namespace corvane::services {

namespace {

struct TLocaleFree {
    void operator()(locale_t locale) const { freelocale(locale); }
};
using TLocale = std::unique_ptr<std::remove_pointer_t<locale_t>, TLocaleFree>;

struct TSnapshot {
    TLocaleForms Forms;
    // Case rules for names; names are UTF-8 whatever the locale's own code set.
    TLocale CaseRules;
};

// Read with a locale object of our own, so the process's global locale (and
// with it every printf and strtod) stays as it is.
std::optional<TSnapshot> Take(const std::string& name) {
    TLocale locale(newlocale(LC_ALL_MASK, name.c_str(), nullptr));
    if (!locale) return std::nullopt;
    locale_t l = locale.get();

    TSnapshot snapshot;
    TLocaleForms& forms = snapshot.Forms;
    const std::string_view ampm = nl_langinfo_l(T_FMT_AMPM, l);
    const std::optional<std::string> date = ExpandDateTimePattern(nl_langinfo_l(D_FMT, l), ampm);
    const std::optional<std::string> time = ExpandDateTimePattern(nl_langinfo_l(T_FMT, l), ampm);
    // A locale whose patterns use directives we do not read keeps the C forms.
    forms.DateFormat = date ? *date : "%m/%d/%y";
    forms.TimeFormat = time ? *time : "%H:%M:%S";
    forms.AmText = nl_langinfo_l(AM_STR, l);
    forms.PmText = nl_langinfo_l(PM_STR, l);
    forms.DecimalSeparator = nl_langinfo_l(RADIXCHAR, l);
    if (forms.DecimalSeparator.empty()) forms.DecimalSeparator = ".";

    if (std::string_view(nl_langinfo_l(CODESET, l)) == "UTF-8") {
        snapshot.CaseRules = std::move(locale);
    } else {
        snapshot.CaseRules.reset(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr));
        if (!snapshot.CaseRules) snapshot.CaseRules = std::move(locale);
    }
    return snapshot;
}

// Main thread only, like everything that reads settings files.
TSnapshot& Current() {
    static TSnapshot snapshot = [] {
        std::optional<TSnapshot> taken = Take("");
        return taken ? std::move(*taken) : std::move(*Take("C"));
    }();
    return snapshot;
}

// Ill-formed bytes stay themselves, outside the range of characters.
char32_t FoldedCharAt(std::string_view text, std::size_t& at, locale_t rules) {
    const std::size_t start = at;
    const std::optional<char32_t> c = base::NextUtf8Char(text, at);
    if (!c) return 0x110000 + static_cast<unsigned char>(text[start]);
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(*c), rules));
}

}  // namespace

const TLocaleForms& LocaleForms() { return Current().Forms; }

bool TakeLocaleSnapshot(const std::string& localeName) {
    std::optional<TSnapshot> taken = Take(localeName);
    if (!taken) return false;
    Current() = std::move(*taken);
    return true;
}

bool SameLocaleText(std::string_view a, std::string_view b) {
    locale_t rules = Current().CaseRules.get();
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (FoldedCharAt(a, i, rules) != FoldedCharAt(b, j, rules)) return false;
    }
    return i == a.size() && j == b.size();
}

}  // namespace corvane::services
