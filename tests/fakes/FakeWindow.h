#pragma once

#include "fakes/FakeMenu.h"
#include "platform/Window.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace corvane::fakes {

class FakeApplication;

// A window that records every setting. It has no frame: its outer size is its
// client size.
class FakeWindow : public platform::IWindow {
public:
    // `application`, when given, lists the window while it exists.
    explicit FakeWindow(FakeApplication* application = nullptr);
    ~FakeWindow() override;

    void SetCaption(const std::string& caption) override { FCaption = caption; }
    std::string Caption() const override { return FCaption; }
    void SetWidth(int width) override { FSize.Width = width; }
    void SetHeight(int height) override { FSize.Height = height; }
    platform::TSize Size() const override { return FSize; }
    void SetClientSize(platform::TSize size) override;
    void SetWindowState(platform::TWindowState state) override { WindowState = state; }
    void SetPosition(platform::TPosition rule, const platform::IWindow* reference) override;
    void SetBorderStyle(platform::TBorderStyle style) override { BorderStyle = style; }
    void SetBorderIcons(unsigned icons) override { FBorderIcons = icons; }
    unsigned BorderIcons() const override { return FBorderIcons; }
    void SetStayOnTop(bool stayOnTop) override { StayOnTop = stayOnTop; }
    void Show() override;
    // Shows the window, lets the application's OnShowModal play the user, returns.
    void ShowModal() override;
    void Hide() override { FVisible = false; }
    bool Visible() const override { return FVisible; }
    void Close() override;
    void ShowLoadingCover() override { FLoadingCover = true; }
    void RemoveLoadingCover() override { FLoadingCover = false; }
    bool LoadingCoverShown() const override { return FLoadingCover; }
    void AddTopButton(const std::string& text, std::function<void()> onClick) override;
    void SetMenuBar(const std::vector<platform::TMenuItem>& items) override;
    FakeMenu& MenuBar() override;
    std::unique_ptr<platform::IPopupMenu> CreatePopupMenu() override;
    void StartFileDrag(const std::string& path) override { FileDrags.push_back(path); }

    // The menu bar, or null while there is none.
    FakeMenu* FindMenuBar() const { return FMenuBar.get(); }

    // What was set, for the test to read.
    platform::TSize ClientSize;
    platform::TWindowState WindowState = platform::TWindowState::Normal;
    platform::TPosition Position = platform::TPosition::Designed;
    const platform::IWindow* PositionReference = nullptr;
    platform::TBorderStyle BorderStyle = platform::TBorderStyle::Sizeable;
    bool StayOnTop = false;
    bool ModalShown = false;
    bool Closed = false;
    std::vector<std::pair<std::string, std::function<void()>>> TopButtons;  // (text, click)
    std::vector<FakePopupMenu*> PopupMenus;  // every context menu created, while it exists
    std::vector<std::string> FileDrags;     // the path of every drag started

private:
    friend class FakeApplication;

    FakeApplication* FApplication;
    std::string FCaption;
    platform::TSize FSize;
    unsigned FBorderIcons = platform::biSystemMenu | platform::biMinimize | platform::biMaximize;
    bool FVisible = false;
    bool FLoadingCover = false;
    std::unique_ptr<FakeMenu> FMenuBar;
};

}  // namespace corvane::fakes
