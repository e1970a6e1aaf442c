#pragma once

#include <memory>
#include <string>
#include <vector>

namespace corvane::webview {

class IZylWynCustomWebBrowser;
class TZylWynCustomWebBrowser;

// What marks the pages the application serves itself: the origins they load
// from ("http://127.0.0.1:8080") and a cookie for those origins' hosts.
struct TOwnPages {
    std::vector<std::string> Origins;
    std::string CookieName;
    std::string CookieValue;  // a secret: never logged
};

// Creates the platform implementation for a web view component; installed
// with the other platform services (platform/Platform.h).
class IZylWynWebBrowserService {
public:
    virtual ~IZylWynWebBrowserService() = default;
    virtual std::shared_ptr<IZylWynCustomWebBrowser> CreateWebBrowser(TZylWynCustomWebBrowser& component) = 0;
    virtual void DestroyWebBrowser(const std::shared_ptr<IZylWynCustomWebBrowser>& webBrowser) = 0;
    // Set once, before the first web view: only the top frame of a page of
    // these origins reaches a bridge (none does until then), and no view
    // starts loading a URL before the cookie is in the cookie store.
    virtual void SetOwnPages(TOwnPages pages) = 0;
    // Set before the first web view, for graphics drivers that leave pages
    // blank: pages are drawn in software, without GPU buffers or compositing.
    virtual void UseSafeGraphics() = 0;
};

// Keeps the implementations it created; a platform subclass builds them.
class TZylWynWebBrowserFactoryService : public IZylWynWebBrowserService {
public:
    std::shared_ptr<IZylWynCustomWebBrowser> CreateWebBrowser(TZylWynCustomWebBrowser& component) override;
    void DestroyWebBrowser(const std::shared_ptr<IZylWynCustomWebBrowser>& webBrowser) override;
    virtual void DeleteCookies() = 0;
    std::size_t Count() const { return FWebBrowsers.size(); }

protected:
    virtual std::shared_ptr<IZylWynCustomWebBrowser> DoCreateWebBrowser(TZylWynCustomWebBrowser& component) = 0;

private:
    std::vector<std::shared_ptr<IZylWynCustomWebBrowser>> FWebBrowsers;
};

}  // namespace corvane::webview
