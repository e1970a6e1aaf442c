/*
 * Records what a window is told and runs the test's events at the moments a user would act. A
 * window given an application is in that application's list from construction to destruction, so
 * the application must outlive it. Context menus are listed by the window in the same way.
 */
#include "fakes/FakeWindow.h"

#include "fakes/FakeApplication.h"

namespace corvane::fakes {

FakeWindow::FakeWindow(FakeApplication* application) : FApplication(application) {
    if (FApplication) FApplication->FWindows.push_back(this);
}

FakeWindow::~FakeWindow() {
    if (FApplication) std::erase(FApplication->FWindows, this);
}

void FakeWindow::SetClientSize(platform::TSize size) {
    ClientSize = size;
    FSize = size;
}

void FakeWindow::SetPosition(platform::TPosition rule, const platform::IWindow* reference) {
    Position = rule;
    PositionReference = reference;
}

void FakeWindow::Show() {
    // Set before the event, so a handler already finds the window visible; Close likewise updates
    // its flags first.
    FVisible = true;
    OnShown();
}

void FakeWindow::ShowModal() {
    ModalShown = true;
    Show();
    // Runs synchronously in place of a modal loop. If the handler does not close or hide the
    // window, it is still visible when ShowModal returns.
    if (FApplication) FApplication->OnShowModal(*this);
}

void FakeWindow::Close() {
    Closed = true;
    FVisible = false;
    OnClose();
}

void FakeWindow::SetMenuBar(const std::vector<platform::TMenuItem>& items) {
    if (items.empty()) {
        // An empty list destroys the bar, so references obtained from MenuBar() dangle afterwards.
        FMenuBar.reset();
        return;
    }
    MenuBar().SetItems(items);
}

FakeMenu& FakeWindow::MenuBar() {
    // Asking for the bar creates it; FindMenuBar tests for one without that effect.
    if (!FMenuBar) FMenuBar = std::make_unique<FakeMenu>();
    return *FMenuBar;
}

namespace {
// Leaves the window's list when the owner releases it.
class ListedPopupMenu final : public FakePopupMenu {
public:
    explicit ListedPopupMenu(std::vector<FakePopupMenu*>& list) : FList(list) { FList.push_back(this); }
    ~ListedPopupMenu() override { std::erase(FList, this); }

private:
    // Refers to the window's own list, so the menu must be released before the window is
    // destroyed.
    std::vector<FakePopupMenu*>& FList;
};
}  // namespace

std::unique_ptr<platform::IPopupMenu> FakeWindow::CreatePopupMenu() {
    return std::make_unique<ListedPopupMenu>(PopupMenus);
}

void FakeWindow::AddTopButton(const std::string& text, std::function<void()> onClick) {
    TopButtons.emplace_back(text, std::move(onClick));
}

}  // namespace corvane::fakes
