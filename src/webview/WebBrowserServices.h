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

// Creates the platform implementation for a web view component.
class IZylWynWebBrowserService : public IZylWynPlatformService {
public:
    static constexpr const char* Identity = "IZylWynWebBrowserService";
    virtual std::shared_ptr<IZylWynCustomWebBrowser> CreateWebBrowser(TZylWynCustomWebBrowser& component) = 0;
    virtual void DestroyWebBrowser(const std::shared_ptr<IZylWynCustomWebBrowser>& webBrowser) = 0;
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
