/*
 * Fills the content of the two About boxes and hands it to the platform, which shows it. The
 * version rows come from texts stored in the form beforehand, so the setters must run before
 * ShowModal; a version that was not set shows as an empty text.
 */
#include "shell/AboutBoxes.h"

#include "platform/Application.h"
#include "resources/Resources.h"

namespace corvane::shell {

namespace {
constexpr const char* ProductTitle = "Corvane";
constexpr const char* Notice = "A native desktop host for packaged web applications.";
}  // namespace

void TForm5::ShowModal() const {
    platform::TAboutBoxContent content;
    content.Caption = FCaption;
    content.ClientSize = {574, 450};
    content.ArtworkPng = resources::AboutFullArtwork();
    content.Title = ProductTitle;
    content.Notice = Notice;
    content.Rows = {{"Corvane version:", FCorvaneVersion},
                    {"Web framework version:", FTessalVersion},
                    {"Browser version:", FBrowserVersion}};
    platform::Application().ShowAboutBox(content);
}

// Unlike the full box, this one has a fixed caption and passes a window to centre on.
void TForm3::ShowModal(const platform::IWindow* mainWindow) const {
    platform::TAboutBoxContent content;
    content.Caption = "About";
    content.ClientSize = {430, 120};
    content.ArtworkPng = resources::AboutShortArtwork();
    content.Title = ProductTitle;
    content.Notice = Notice;
    content.Rows = {{"Packager version:", FCorvaneVersion}};
    content.CenterOn = mainWindow;
    platform::Application().ShowAboutBox(content);
}

}  // namespace corvane::shell
