/*
 * Translates the JSON payloads of dialog messages into the request structs the platform dialogs
 * take. Each reader starts from a default request and overwrites the fields whose keys can be
 * read, so an incomplete payload still gives a usable request. Option names become bits by their
 * place in a table, and dialog types become alert styles. Nothing is shown here and no state is
 * kept between calls.
 */
#include "services/dialogs/DialogRequests.h"

#include "base/Paths.h"
#include "json/PayloadGetters.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace corvane::services {

namespace {

using json::GetArray;
using json::GetBoolean;
using json::GetInteger;
using json::GetText;

// By ordinal.
constexpr std::array<std::string_view, 22> OpenOptionNames = {
    "ofReadOnly",       "ofOverwritePrompt",     "ofHideReadOnly",       "ofNoChangeDir",
    "ofShowHelp",       "ofNoValidate",          "ofAllowMultiSelect",   "ofExtensionDifferent",
    "ofPathMustExist",  "ofFileMustExist",       "ofCreatePrompt",       "ofShareAware",
    "ofNoReadOnlyReturn", "ofNoTestFileCreate",  "ofNoNetworkButton",    "ofNoLongNames",
    "ofOldStyleDialog", "ofNoDereferenceLinks",  "ofEnableIncludeNotify", "ofEnableSizing",
    "ofDontAddToRecent", "ofForceShowHidden",
};
// A name's index in the table is its bit number in TOpenOptions, so both need the same length;
// bitset::set throws for a position beyond its size.
static_assert(OpenOptionNames.size() == platform::TOpenOptions().size());

// These two repeat positions in the table above and must move with it.
constexpr std::size_t ofHideReadOnly = 2;
constexpr std::size_t ofEnableSizing = 19;

// Names match exactly; any other text stands for "ofReadOnly" (ordinal 0).
std::size_t OpenOptionOrdinal(std::string_view name) {
    // "ofAllowMultiSelect" gives 6, while "ofallowmultiselect" is not found and gives 0.
    const auto found = std::ranges::find(OpenOptionNames, name);
    return found == OpenOptionNames.end() ? 0 : static_cast<std::size_t>(found - OpenOptionNames.begin());
}

// Calls `use` with every element of `array` that reads as text; other elements are skipped.
void ForEachText(const json::Value& array, const std::function<void(std::string)>& use) {
    for (const json::Value& element : array.items()) {
        if (std::string text; GetText(&element, "", text)) use(std::move(text));
    }
}

// Exact, case-sensitive names; anything else keeps the alert's default style.
platform::TAlertStyle StyleOf(const std::string& dialogType) {
    if (dialogType == "info" || dialogType == "question") return platform::TAlertStyle::Informational;
    if (dialogType == "error") return platform::TAlertStyle::Critical;
    if (dialogType == "warn") return platform::TAlertStyle::Warning;
    return platform::TAlertStyle::Default;
}

}  // namespace

platform::TFileDialogRequest ReadFileDialogRequest(const json::Value& messageData, bool save) {
    platform::TFileDialogRequest request;
    request.Save = save;
    // Defaults for a request without an "Options" array; they are set first so that the array can
    // clear them below.
    request.Options.set(ofHideReadOnly).set(ofEnableSizing);

    // Normalized only when the page sent a name, leaving the default untouched otherwise.
    if (GetText(&messageData, "FileName", request.FileName)) request.FileName = base::NormalizePath(request.FileName);
    GetText(&messageData, "DefaultExt", request.DefaultExt);
    GetText(&messageData, "Filter", request.Filter);
    GetText(&messageData, "Title", request.Title);
    GetInteger(&messageData, "FilterIndex", request.FilterIndex);
    if (const json::Value* options = nullptr; GetArray(&messageData, "Options", options)) {
        // Named options replace the defaults, even when none is named.
        request.Options.reset();
        // ["ofPathMustExist", "ofFileMustExist"] leaves just bits 8 and 9 set, and the default
        // bits 2 and 19 are gone. Repeating a name changes nothing, as the same bit is set again.
        ForEachText(*options, [&](const std::string& name) { request.Options.set(OpenOptionOrdinal(name)); });
    }
    return request;
}

// "Title" becomes the alert's main message and "Text" the smaller informative part, so the two
// keys do not map to fields of the same name.
platform::TAlertRequest ReadMessageBoxRequest(const json::Value& messageData) {
    platform::TAlertRequest request;
    GetText(&messageData, "Text", request.InformativeText);
    GetText(&messageData, "Title", request.MessageText);
    // The presence of this text decides whether the checkbox is shown. "VerificationChecked" is
    // read only then, and a missing or mistyped value leaves the box unchecked.
    if (GetText(&messageData, "VerificationText", request.SuppressionTitle)) {
        request.ShowsSuppressionButton = true;
        bool checked = false;
        request.SuppressionChecked = GetBoolean(&messageData, "VerificationChecked", checked) && checked;
    }
    if (std::string dialogType; GetText(&messageData, "DialogType", dialogType)) request.Style = StyleOf(dialogType);
    if (const json::Value* buttons = nullptr; GetArray(&messageData, "Buttons", buttons)) {
        // Captions keep the page's order, and repeated ones are kept as separate buttons. Elements
        // that are not text add no button, so later captions move up.
        ForEachText(*buttons, [&](std::string caption) { request.Buttons.push_back(std::move(caption)); });
    }
    return request;
}

}  // namespace corvane::services
