#pragma once

#include "platform/Menu.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::shell {

// The host's own texts in one language.
struct TLocalizedTexts {
    const char* View;
    const char* Reload;
    const char* Window;
    const char* Minimize;
    const char* Close;
    const char* Help;
    const char* About;
};

// German for "DE", French for "FR" (any letter case), English otherwise.
const TLocalizedTexts& LocalizedTexts(std::string_view appLanguage);

struct TDefaultMenuActions {
    std::function<void()> Reload1Click;
    std::function<void()> Minimize1Click;
    std::function<void()> Minimize2Click;
    std::function<void()> About1Click;
    std::function<void()> SupportCenter1Click;
};

// The debug-mode menu bar: the application-menu position, View, Window, Help.
std::vector<platform::TMenuItem> BuildDefaultMenu(const TLocalizedTexts& texts, bool scriptProject,
                                                  const TDefaultMenuActions& actions);

}  // namespace corvane::shell
