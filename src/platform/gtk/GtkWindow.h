#pragma once

#include "platform/Lifetime.h"
#include "platform/Window.h"
#include "platform/gtk/Handles.h"
#include "platform/gtk/Menus.h"

#include <gtk/gtk.h>

#include <memory>
#include <optional>

namespace corvane::platform::gtk {

// A GtkWindow laid out as: a top area (the menu bar), the top buttons,
// and an overlay filling the rest whose main child is the web view and whose
// overlay child is the loading cover.
//
// Closing, by the user's close button or by Close(), raises OnClose and then
// hides the window (if OnClose left it alive); the C++ owner decides when to
// destroy the object.
class TGtkWindow final : public IWindow {
public:
    TGtkWindow();
    ~TGtkWindow() override;
    TGtkWindow(const TGtkWindow&) = delete;
    TGtkWindow& operator=(const TGtkWindow&) = delete;

    void SetCaption(const std::string& caption) override;
    std::string Caption() const override;

    void SetWidth(int width) override;
    void SetHeight(int height) override;
    TSize Size() const override;
    void SetClientSize(TSize size) override;

    void SetWindowState(TWindowState state) override;
    void SetPosition(TPosition rule, const IWindow* reference) override;
    void SetBorderStyle(TBorderStyle style) override;
    void SetBorderIcons(unsigned icons) override;
    unsigned BorderIcons() const override { return FBorderIcons; }
    void SetStayOnTop(bool stayOnTop) override;

    void Show() override;
    void ShowModal() override;
    void Hide() override;
    bool Visible() const override;
    void Close() override;

    void ShowLoadingCover() override;
    void RemoveLoadingCover() override;
    bool LoadingCoverShown() const override { return FLoadingCover != nullptr; }

    void SetMenuBar(const std::vector<TMenuItem>& items) override;
    TGtkMenuBar& MenuBar() override;
    std::unique_ptr<IPopupMenu> CreatePopupMenu() override;
    void StartFileDrag(const std::string& path) override;
    void AddTopButton(const std::string& text, std::function<void()> onClick) override;

    GtkWindow* NativeWindow() const { return GTK_WINDOW(FWindow.get()); }
    // The slot above the client area that holds the menu bar.
    GtkBox* TopArea() const { return FTopArea; }
    // Makes `content` the client area's main child (null: none). The window
    // does not own it: on replacement and at destruction it is only taken out.
    void SetContent(GtkWidget* content);

private:
    static gboolean OnDeleteEvent(GtkWidget* widget, GdkEvent* event, gpointer self);
    static gboolean OnConfigureEvent(GtkWidget* widget, GdkEventConfigure* event, gpointer self);
    static void OnShow(GtkWidget* widget, gpointer self);
    static void OnRealize(GtkWidget* widget, gpointer self);

    void CloseAsUser();
    void Resize(TSize size);
    void QuitModalLoop();
    void CentreOnMonitor();
    void CentreOver(GtkWindow* reference);
    // Title-bar buttons and window functions, for the window manager; needs the realized GdkWindow.
    void ApplyWindowManagerHints() const;

    TWidgetPtr<GtkWidget> FWindow;
    GtkBox* FLayout;                       // the parts below are owned by FWindow
    GtkBox* FTopArea;
    GtkBox* FTopButtons;
    GtkOverlay* FOverlay;
    GtkWidget* FLoadingCover = nullptr;    // owned by FOverlay while shown
    TGObjectPtr<GtkAccelGroup> FMenuShortCuts;  // the menu bar's, added to FWindow
    std::unique_ptr<TGtkMenuBar> FMenuBar;  // in FTopArea while there
    std::optional<TSize> FRequestedSize;   // asked for, not yet confirmed by the window system
    TSize FReportedSize;                   // as last reported by the window system
    unsigned FBorderIcons = biSystemMenu | biMinimize | biMaximize;
    GMainLoop* FModalLoop = nullptr;       // ShowModal's, while it runs
    TLifetime FLifetime;
};

}  // namespace corvane::platform::gtk
