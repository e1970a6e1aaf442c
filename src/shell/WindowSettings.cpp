/*
 * Turns a JSON settings object into setter calls on one native window. Texts for enumerated
 * settings go through small name tables that yield a platform value, and a failed lookup skips the
 * setter. Centring rules also consult the process-wide window list to find the window to centre
 * on. Settings are independent, so a partial object changes only what it names; the border icons
 * are the exception within their key, as a list replaces the whole set.
 */
#include "shell/WindowSettings.h"

#include "base/AsciiCase.h"
#include "json/PayloadGetters.h"
#include "shell/NativeForm.h"
#include "shell/ProcessState.h"

#include <optional>
#include <string_view>
#include <utility>

namespace corvane::shell {

namespace {

using namespace corvane::platform;
using base::SameText;

// Scans in table order and returns a copy of the first match. No value means an unknown name,
// which callers must tell apart from a found value.
template <typename T, std::size_t N>
std::optional<T> Lookup(const std::pair<std::string_view, T> (&table)[N], std::string_view name) {
    for (const auto& [text, value] : table)
        if (SameText(text, name)) return value;
    return std::nullopt;
}

constexpr std::pair<std::string_view, TWindowState> WindowStates[] = {
    {"wsNormal", TWindowState::Normal},
    {"wsMinimized", TWindowState::Minimized},
    {"wsMaximized", TWindowState::Maximized},
};

constexpr std::pair<std::string_view, TPosition> Positions[] = {
    {"poDesigned", TPosition::Designed},
    {"poDefault", TPosition::Default},
    {"poDefaultPosOnly", TPosition::DefaultPosOnly},
    {"poDefaultSizeOnly", TPosition::DefaultSizeOnly},
    {"poScreenCenter", TPosition::ScreenCenter},
    {"poDesktopCenter", TPosition::DesktopCenter},
    {"poMainFormCenter", TPosition::MainFormCenter},
    {"poOwnerFormCenter", TPosition::OwnerFormCenter},
};

// Two names share the Single style, so the table cannot be read backwards to recover a name.
constexpr std::pair<std::string_view, TBorderStyle> BorderStyles[] = {
    {"bsNoneBorder", TBorderStyle::None},
    {"bsSingleBorder", TBorderStyle::Single},
    {"bsDialogBorder", TBorderStyle::Single},
    {"bsSizeableBorder", TBorderStyle::Sizeable},
    {"bsToolWindowBorder", TBorderStyle::ToolWindow},
    {"bsSizeToolWinBorder", TBorderStyle::SizeToolWin},
};

constexpr std::pair<std::string_view, TBorderIcon> BorderIconNames[] = {
    {"biSystemMenu", biSystemMenu},
    {"biMinimize", biMinimize},
    {"biMaximize", biMaximize},
    {"biHelp", biHelp},
};

// "fsNormal" is found with the value false, so callers test the optional first and only then its
// content.
constexpr std::pair<std::string_view, bool> FormStyles[] = {
    {"fsNormal", false},
    {"fsStayOnTop", true},
};

// The window a centring rule centres on.
const IWindow* PositionReference(TPosition rule, const TCustomNativeForm& target) {
    const auto& windows = ProcessState().Windows;
    // The front of the list counts as the main form, so the order in which windows are listed
    // matters here.
    const TCustomNativeForm* mainForm = windows.empty() ? nullptr : windows.front();
    const TCustomNativeForm* reference = nullptr;
    if (rule == TPosition::MainFormCenter) reference = mainForm;
    // Without an opener the rule falls back to the main form.
    if (rule == TPosition::OwnerFormCenter) reference = target.Opener() ? target.Opener() : mainForm;
    // A window is never its own reference: the main form asked to centre on the main form gets
    // null, as do rules that need no reference.
    return reference && reference != &target ? &reference->Window() : nullptr;
}

void ApplyBorderIcons(IWindow& window, const json::Value& names) {
    // Starting from zero makes the list a replacement: ["biHelp", "biOther"] leaves only biHelp,
    // and an empty list clears every icon.
    unsigned icons = 0;
    for (const json::Value& name : names.items()) {
        if (!name.isString()) continue;
        if (const auto icon = Lookup(BorderIconNames, name.text())) icons |= *icon;
    }
    window.SetBorderIcons(icons);
}

}  // namespace

void ApplyWindowSettings(TCustomNativeForm& target, const json::Value& settings, bool initial,
                         TCustomNativeForm* sender) {
    IWindow& window = target.Window();
    // Shared by all the reads below, so each use must stay under its own getter's test; otherwise
    // the previous key's value would be applied.
    std::string text;
    std::int32_t number = 0;
    const json::Value* array = nullptr;

    if (!initial) {
        if (sender) sender->RemoveLoadingCover();
        if (json::GetText(&settings, "WindowState", text))
            if (const auto state = Lookup(WindowStates, text)) window.SetWindowState(*state);
    }
    // Width and height may come singly. Both precede the position, so a centring rule is applied
    // to a window already given its new size.
    if (json::GetInteger(&settings, "Width", number)) window.SetWidth(number);
    if (json::GetInteger(&settings, "Height", number)) window.SetHeight(number);
    if (json::GetText(&settings, "Position", text))
        if (const auto rule = Lookup(Positions, text)) window.SetPosition(*rule, PositionReference(*rule, target));
    if (json::GetText(&settings, "BorderStyle", text))
        if (const auto style = Lookup(BorderStyles, text)) window.SetBorderStyle(*style);
    if (json::GetArray(&settings, "BorderIcons", array)) ApplyBorderIcons(window, *array);
    if (json::GetText(&settings, "Caption", text)) window.SetCaption(text);
    if (json::GetText(&settings, "FormStyle", text))
        if (const auto onTop = Lookup(FormStyles, text)) window.SetStayOnTop(*onTop);
    if (json::GetText(&settings, "FormClass", text)) target.SetWebFormClass(text);
}

}  // namespace corvane::shell
