#pragma once

#include <string>

namespace corvane::platform {
class IWindow;
}

namespace corvane::shell {

// The host's version, shown by the About boxes.
inline constexpr const char* HostVersion = "1.0.0.0";

// The full About box of framework projects: host, web framework and browser
// versions. Created at start-up and reused; keeps the last texts shown.
class TForm5 {
public:
    void SetCaption(std::string caption) { FCaption = std::move(caption); }
    void SetCorvaneVersion(std::string value) { FCorvaneVersion = std::move(value); }
    void SetTessalVersion(std::string value) { FTessalVersion = std::move(value); }
    void SetBrowserVersion(std::string value) { FBrowserVersion = std::move(value); }
    // Modal; returns when closed.
    void ShowModal() const;

private:
    std::string FCaption = "About";
    std::string FCorvaneVersion;
    std::string FTessalVersion;
    std::string FBrowserVersion;
};

// The short About box of script projects: the packager version.
class TForm3 {
public:
    void SetCorvaneVersion(std::string value) { FCorvaneVersion = std::move(value); }
    // Modal, centred on `mainWindow`; returns when closed.
    void ShowModal(const platform::IWindow* mainWindow) const;

private:
    std::string FCorvaneVersion;
};

}  // namespace corvane::shell
