/*
 * Supplies the host's menu texts in three languages and builds the default menu bar from them. The
 * caller picks a text set with LocalizedTexts and passes it to BuildDefaultMenu together with the
 * click handlers.
 */
#include "shell/DefaultMenu.h"

#include "base/AsciiCase.h"

namespace corvane::shell {

namespace {

constexpr TLocalizedTexts English{"View", "Reload", "Window", "Minimize", "Close", "Help", "About"};
constexpr TLocalizedTexts German{"Ansicht", "Neu laden", "Fenster", "Minimieren", "Schließen", "Hilfe", "Über"};
constexpr TLocalizedTexts French{"Aperçu", "Recharger", "Fenêtre", "Minimiser", "Fermer", "Aide", "A propos de"};

platform::TMenuItem Item(std::string caption, std::string shortCut, std::function<void()> onClick) {
    platform::TMenuItem item;
    item.Caption = std::move(caption);
    item.ShortCut = std::move(shortCut);
    item.OnClick = std::move(onClick);
    return item;
}

platform::TMenuItem Menu(std::string caption, std::vector<platform::TMenuItem> items) {
    platform::TMenuItem menu;
    menu.Caption = std::move(caption);
    menu.Items = std::move(items);
    return menu;
}

}  // namespace

// The result refers to a constant that lives as long as the program, so callers may keep the
// reference.
const TLocalizedTexts& LocalizedTexts(std::string_view appLanguage) {
    if (base::SameText(appLanguage, "DE")) return German;
    if (base::SameText(appLanguage, "FR")) return French;
    return English;
}

// The handlers are copied into the entries, so `actions` may go away afterwards, but whatever the
// handlers capture must outlive the menu. The Close entry runs Minimize2Click. The support caption
// depends on `scriptProject` and is the same in all languages.
std::vector<platform::TMenuItem> BuildDefaultMenu(const TLocalizedTexts& texts, bool scriptProject,
                                                  const TDefaultMenuActions& actions) {
    return {
        platform::TMenuItem{},  // the application-menu position: no text, no entries
        Menu(texts.View, {Item(texts.Reload, "F5", actions.Reload1Click)}),
        Menu(texts.Window, {Item(texts.Minimize, "Ctrl+M", actions.Minimize1Click),
                            Item(texts.Close, "Ctrl+W", actions.Minimize2Click)}),
        Menu(texts.Help, {Item(texts.About, "Ctrl+H", actions.About1Click),
                          Item(scriptProject ? "Support" : "Support Center", "", actions.SupportCenter1Click)}),
    };
}

}  // namespace corvane::shell
