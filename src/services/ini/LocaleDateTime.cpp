/*
 * Writes and reads dates and times by patterns of "%" directives in the style of strftime.
 * ExpandDateTimePattern first reduces a pattern to single-field directives; FormatByPattern and
 * ParseByPattern know only those, so a pattern with composites has to be expanded before it
 * reaches them. Both walk the pattern one character at a time. Parsing runs through a
 * TPatternReader, which collects the fields in Read and joins them into a value in Result.
 */
#include "services/ini/LocaleDateTime.h"

#include "base/AsciiCase.h"

#include <cstdio>

namespace corvane::services {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Numbers at least `width` wide, filled with `pad` in front.
void AppendNumber(std::string& out, int value, int width, char pad = '0') {
    // Sixteen bytes hold any 32-bit number with sign and terminator at the widths used here, which
    // are at most 4.
    char digits[16];
    std::snprintf(digits, sizeof digits, pad == '0' ? "%0*d" : "%*d", width, value);
    out += digits;
}

// Midnight and noon both show as 12: 0 gives 12, 12 gives 12, 13 gives 1.
int TwelveHour(int hour) { return hour % 12 == 0 ? 12 : hour % 12; }

// Reads a pattern against a text, field by field.
class TPatternReader {
public:
    // Keeps a view of the text and a reference to the forms, so both must outlive the reader.
    TPatternReader(std::string_view text, const TLocaleForms& forms) : FText(text), FForms(forms) {}

    // True only when the pattern matched and nothing but blanks is left of the text. After false
    // the fields may be half filled, so Result is to be called only after true.
    bool Read(std::string_view pattern) {
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            const char c = pattern[i];
            // A "%" at the very end of the pattern has no directive and is matched as an ordinary
            // character, just as FormatByPattern writes it.
            if (c == '%' && i + 1 < pattern.size()) {
                if (!ReadField(pattern[++i])) return false;
            } else if (IsBlank(c)) {
                // A blank in the pattern stands for any run of blanks, even none.
                SkipBlanks();
            } else if (!ReadLiteral(c)) {
                return false;
            }
        }
        SkipBlanks();
        return FAt == FText.size();
    }

    std::optional<json::TDateTime> Result() {
        // The 12-hour field is resolved only here because the day half may stand before or after
        // the hour. 12 AM gives 0, 12 PM gives 12 and 3 PM gives 15. Without such a field the day
        // half has no effect.
        if (FHour12 >= 0) {
            if (FHour12 < 1 || FHour12 > 12) return std::nullopt;
            FParts.hour = FHour12 % 12 + (FPm ? 12 : 0);
        }
        try {
            return json::EncodeDateTime(FParts);
        } catch (const json::DateTimeError&) {
            // Fields that cannot be encoded count as text that does not match, so callers see no
            // exception.
            return std::nullopt;
        }
    }

private:
    bool ReadField(char directive) {
        switch (directive) {
            case 'd':
            // The blank-padded directives read like the zero-padded ones, since ReadNumber skips
            // blanks first.
            case 'e': return ReadNumber(2, FParts.day);
            case 'm': return ReadNumber(2, FParts.month);
            case 'y':
            case 'Y': return ReadYear();
            case 'H':
            case 'k': return ReadNumber(2, FParts.hour);
            case 'I':
            case 'l': return ReadNumber(2, FHour12);
            case 'M': return ReadNumber(2, FParts.minute);
            case 'S': return ReadNumber(2, FParts.second);
            case 'p': return ReadDayHalf();
            case 'n':
            case 't': SkipBlanks(); return true;
            // Covers "%%", which has to match a single "%".
            default: return ReadLiteral(directive);
        }
    }

    void SkipBlanks() {
        while (FAt < FText.size() && IsBlank(FText[FAt])) ++FAt;
    }

    // Compares single bytes, so a multi-byte character in a pattern is matched one byte after
    // another.
    bool ReadLiteral(char c) {
        if (FAt >= FText.size() || FText[FAt] != c) return false;
        ++FAt;
        return true;
    }

    // The digit limit separates fields that touch: "%H%M" reads "0930" as 9 and 30. On failure
    // `out` keeps its old value.
    bool ReadNumber(int maxDigits, int& out, int* digitsRead = nullptr) {
        SkipBlanks();
        int value = 0;
        int count = 0;
        while (count < maxDigits && FAt < FText.size() && IsDigit(FText[FAt])) {
            value = value * 10 + (FText[FAt++] - '0');
            ++count;
        }
        if (count == 0) return false;
        out = value;
        if (digitsRead) *digitsRead = count;
        return true;
    }

    // Short years take the POSIX window: 69-99 are 1969-1999, 00-68 are 2000-2068.
    bool ReadYear() {
        int digits = 0;
        if (!ReadNumber(4, FParts.year, &digits)) return false;
        // The number of digits decides, not the value: "69" becomes 1969, "68" becomes 2068, and
        // "0069" stays 69.
        if (digits <= 2) FParts.year += FParts.year < 69 ? 2000 : 1900;
        return true;
    }

    bool ReadDayHalf() {
        SkipBlanks();
        for (const bool pm : {false, true}) {
            const std::string& word = pm ? FForms.PmText : FForms.AmText;
            // An empty word would match anywhere, so it is skipped; in a locale without day-half
            // texts "%p" therefore never matches.
            if (!word.empty() && base::SameText(FText.substr(FAt, word.size()), word)) {
                FAt += word.size();
                FPm = pm;
                return true;
            }
        }
        return false;
    }

    std::string_view FText;
    const TLocaleForms& FForms;
    std::size_t FAt = 0;
    json::DateTimeParts FParts;
    // Stays -1 until a 12-hour field is read, which is how Result tells the two kinds of hour
    // apart.
    int FHour12 = -1;
    bool FPm = false;
};

}  // namespace

// Answers nothing when the pattern holds a directive that the formatter and the reader do not
// know. "%T" becomes "%H:%M:%S".
std::optional<std::string> ExpandDateTimePattern(std::string_view pattern, std::string_view ampmPattern) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        ++i;
        // The modifiers for alternative forms are dropped, so "%Ey" is treated as "%y".
        if (i < pattern.size() && (pattern[i] == 'E' || pattern[i] == 'O')) ++i;
        if (i >= pattern.size()) return std::nullopt;
        const char directive = pattern[i];
        std::string_view composite;
        switch (directive) {
            case 'D': composite = "%m/%d/%y"; break;
            case 'F': composite = "%Y-%m-%d"; break;
            case 'T': composite = "%H:%M:%S"; break;
            case 'R': composite = "%H:%M"; break;
            // Some locales name %r in their 12-hour form itself; then the POSIX form serves.
            case 'r': composite = ampmPattern.empty() ? "%I:%M:%S %p" : ampmPattern; break;
            default:
                if (std::string_view("demyYHkIlMSpnt%").find(directive) == std::string_view::npos) return std::nullopt;
                out += '%';
                out += directive;
                // Continues the outer loop, since a single field needs no further expansion.
                continue;
        }
        // The inner call gets no 12-hour pattern, so a "%r" inside `ampmPattern` falls back to the
        // POSIX form and the recursion ends.
        const std::optional<std::string> inner = ExpandDateTimePattern(composite, {});
        if (!inner) return std::nullopt;
        out += *inner;
    }
    return out;
}

std::string FormatByPattern(std::string_view pattern, json::TDateTime value, const TLocaleForms& forms) {
    const json::DateTimeParts parts = json::DecodeDateTime(value);
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            out += pattern[i];
            continue;
        }
        switch (const char directive = pattern[++i]) {
            case 'd': AppendNumber(out, parts.day, 2); break;
            case 'e': AppendNumber(out, parts.day, 2, ' '); break;
            case 'm': AppendNumber(out, parts.month, 2); break;
            // Drops the century: 2024 is written as "24", and ReadYear supplies the century again
            // from its window.
            case 'y': AppendNumber(out, parts.year % 100, 2); break;
            case 'Y': AppendNumber(out, parts.year, 4); break;
            case 'H': AppendNumber(out, parts.hour, 2); break;
            case 'k': AppendNumber(out, parts.hour, 2, ' '); break;
            case 'I': AppendNumber(out, TwelveHour(parts.hour), 2); break;
            case 'l': AppendNumber(out, TwelveHour(parts.hour), 2, ' '); break;
            case 'M': AppendNumber(out, parts.minute, 2); break;
            case 'S': AppendNumber(out, parts.second, 2); break;
            // Hours 0 to 11 take the first text, 12 to 23 the second; either is empty if the
            // locale forms leave it so.
            case 'p': out += parts.hour < 12 ? forms.AmText : forms.PmText; break;
            // A line break would end the settings line.
            case 'n':
            case 't': out += ' '; break;
            // Writes the "%" of "%%"; any other unknown directive loses its "%" and appears as its
            // letter.
            default: out += directive; break;
        }
    }
    return out;
}

// Each call uses a new reader, so no field of an earlier attempt can leak into the next pattern
// tried.
std::optional<json::TDateTime> ParseByPattern(std::string_view text, std::string_view pattern,
                                                const TLocaleForms& forms) {
    TPatternReader reader(text, forms);
    if (!reader.Read(pattern)) return std::nullopt;
    return reader.Result();
}

}  // namespace corvane::services
