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
    FVisible = true;
    OnShown();
}

void FakeWindow::ShowModal() {
    ModalShown = true;
    Show();
    if (FApplication) FApplication->OnShowModal(*this);
}

void FakeWindow::Close() {
    Closed = true;
    FVisible = false;
    OnClose();
}

void FakeWindow::AddTopButton(const std::string& text, std::function<void()> onClick) {
    TopButtons.emplace_back(text, std::move(onClick));
}

}  // namespace corvane::fakes
