/*
 * Converts a JSON object of drawing settings into changes to the stroke, fill and font of a print
 * graphics object. Keys are looked up one after another, converted, and assigned straight to the
 * live object rather than collected first. A missing key leaves the current value, a value that
 * fails to convert throws, and a choice name outside its table is ignored.
 */
#include "services/print/PrintSettings.h"

#include "base/AsciiCase.h"
#include "json/PayloadGetters.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace corvane::services {

namespace {

using platform::TFillKind;
using platform::TGradientOrientation;
using platform::TStrokeKind;

// Gives 0 to 15, or -1 for any other character. ParseHtmlColor tests for the -1 before it computes
// a channel, so its arithmetic works on real digits.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A key that is there must convert; a missing key is no change.
template <typename T, typename Getter>
std::optional<T> Read(const json::Value& settings, std::string_view key, Getter get) {
    // Presence is tested first, so a false from the getter below can be reported as a value that
    // would not convert.
    if (!json::LookupPath(&settings, key)) return std::nullopt;
    T value{};
    if (!get(&settings, key, value))
        throw std::runtime_error("Drawing setting \"" + std::string(key) + "\" has a value of the wrong kind.");
    return value;
}

std::optional<std::string> Text(const json::Value& settings, std::string_view key) {
    return Read<std::string>(settings, key, json::GetText);
}

// An empty text throws too: a missing key is what leaves a colour as it was.
std::optional<platform::TPrintColor> Color(const json::Value& settings, std::string_view key) {
    const std::optional<std::string> text = Text(settings, key);
    if (!text) return std::nullopt;
    return ParseHtmlColor(*text);
}

// The named choice of a text in any letter case; other text changes nothing.
template <typename T, std::size_t N>
void Choose(const json::Value& settings, std::string_view key, const std::pair<const char*, T> (&names)[N], T& out) {
    const std::optional<std::string> text = Text(settings, key);
    if (!text) return;
    // No break is needed, because the names within a table differ and at most one can match.
    for (const auto& [name, value] : names)
        if (base::SameText(*text, name)) out = value;
}

// Choose deduces the table length from the array, so a further kind needs just another row.
constexpr std::pair<const char*, TStrokeKind> StrokeKinds[] = {
    {"NONE", TStrokeKind::None}, {"SOLID", TStrokeKind::Solid}, {"DASH", TStrokeKind::Dash},
    {"DOT", TStrokeKind::Dot}, {"DASHDOT", TStrokeKind::DashDot}, {"DASHDOTDOT", TStrokeKind::DashDotDot}};
constexpr std::pair<const char*, TFillKind> FillKinds[] = {
    {"NONE", TFillKind::None}, {"SOLID", TFillKind::Solid}, {"GRADIENT", TFillKind::Gradient}};
constexpr std::pair<const char*, TGradientOrientation> Orientations[] = {
    {"VERTICAL", TGradientOrientation::Vertical}, {"HORIZONTAL", TGradientOrientation::Horizontal}};

}  // namespace

platform::TPrintColor ParseHtmlColor(const std::string& text) {
    // substr(1) on an empty view would throw std::out_of_range, hence the 0. The dropped character
    // is checked for '#' below.
    const std::string_view digits = std::string_view(text).substr(text.empty() ? 0 : 1);
    const bool wellFormed = text.starts_with('#') && (digits.size() == 6 || digits.size() == 3) &&
                            std::ranges::all_of(digits, [](char c) { return HexDigit(c) >= 0; });
    if (!wellFormed) throw std::runtime_error("\"" + text + "\" is not a colour of the form #RRGGBB or #RGB.");
    // In the short form a digit times 17 repeats itself: "#F80" gives 15 * 17 = 255, 8 * 17 = 136
    // and 0. "#FF8800" gives the same, its channel 1 being digits 2 and 3: 8 * 16 + 8 = 136.
    const auto channel = [&](std::size_t index) {
        if (digits.size() == 3) return static_cast<std::uint8_t>(HexDigit(digits[index]) * 17);
        return static_cast<std::uint8_t>(HexDigit(digits[2 * index]) * 16 + HexDigit(digits[2 * index + 1]));
    };
    return {channel(0), channel(1), channel(2)};
}

void ApplyDrawingSettings(TZylWynGraphics& graphics, const json::Value& settings) {
    // References into the graphics object, so the assignments below take effect at once.
    platform::TStroke& stroke = graphics.Stroke();
    platform::TFill& fill = graphics.Fill();
    platform::TPrintFont& font = graphics.Font();
    if (auto color = Color(settings, "LineColor")) stroke.Color = *color;
    if (auto width = Read<float>(settings, "LineWidth", json::GetSingle)) stroke.Width = *width;
    Choose(settings, "LineKind", StrokeKinds, stroke.Kind);
    if (auto color = Color(settings, "FillColor")) fill.Color = *color;
    Choose(settings, "FillKind", FillKinds, fill.Kind);
    if (auto color = Color(settings, "FillColorTo")) fill.ColorTo = *color;
    Choose(settings, "FillOrientation", Orientations, fill.Orientation);
    if (auto size = Read<std::int32_t>(settings, "FontSize", json::GetInteger)) font.Size = *size;
    if (auto color = Color(settings, "FontColor")) font.Color = *color;
    if (auto family = Text(settings, "FontFamily")) font.Family = *family;
}

}  // namespace corvane::services
