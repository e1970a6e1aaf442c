#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace corvane::webview {

class IZylWynCustomWebBrowser;
class TZylWynCustomWebBrowser;

class IZylWynPlatformService {
public:
    virtual ~IZylWynPlatformService() = default;
};

// What marks the pages the application serves itself: the origins they load
// from ("http://127.0.0.1:8080") and a cookie for those origins' hosts.
struct TOwnPages {
    std::vector<std::string> Origins;
    std::string CookieName;
    std::string CookieValue;  // a secret: never logged
};

// Creates the platform implementation for a web view component.
class IZylWynWebBrowserService : public IZylWynPlatformService {
public:
    static constexpr const char* Identity = "IZylWynWebBrowserService";
    virtual std::shared_ptr<IZylWynCustomWebBrowser> CreateWebBrowser(TZylWynCustomWebBrowser& component) = 0;
    virtual void DestroyWebBrowser(const std::shared_ptr<IZylWynCustomWebBrowser>& webBrowser) = 0;
    // Set once, before the first web view: only the top frame of a page of
    // these origins reaches a bridge (none does until then), and no view
    // starts loading a URL before the cookie is in the cookie store.
    virtual void SetOwnPages(TOwnPages pages) = 0;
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

// The process-wide registry of platform services, by identity text.
class TZylWynWebBrowserPlatformServices {
public:
    static TZylWynWebBrowserPlatformServices& Current();

    void AddPlatformService(const std::string& identity, std::shared_ptr<IZylWynPlatformService> service);
    void RemovePlatformService(const std::string& identity);
    std::shared_ptr<IZylWynPlatformService> GetPlatformService(const std::string& identity) const;
    bool SupportsPlatformService(const std::string& identity) const;
    std::size_t Count() const { return FServices.size(); }

private:
    std::vector<std::pair<std::string, std::shared_ptr<IZylWynPlatformService>>> FServices;
};

// The registered web view service; null when there is none.
std::shared_ptr<IZylWynWebBrowserService> WebBrowserService();

}  // namespace corvane::webview
