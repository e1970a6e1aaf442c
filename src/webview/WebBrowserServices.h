#pragma once

#include <memory>
#include <vector>

namespace corvane::webview {

class IZylWynCustomWebBrowser;
class TZylWynCustomWebBrowser;

// Creates the platform implementation for a web view component; installed
// with the other platform services (platform/Platform.h).
class IZylWynWebBrowserService {
public:
    virtual ~IZylWynWebBrowserService() = default;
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

}  // namespace corvane::webview
