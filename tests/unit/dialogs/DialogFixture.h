#pragma once

#include "bridge/Base64.h"
#include "bridge/Connector.h"
#include "fakes/FakePlatform.h"
#include "fakes/SentMessages.h"
#include "json/Writer.h"
#include "services/files/DialogHandlers.h"
#include "webview/WebBrowser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace corvane::test {

// Fake dialogs that also note the window each dialog was shown over.
class ParentRecordingDialogs : public fakes::FakeDialogs {
public:
    platform::TFileDialogResult RunFileDialog(const platform::TFileDialogRequest& request,
                                              const platform::IWindow* parent) override {
        Parents.push_back(parent);
        return FakeDialogs::RunFileDialog(request, parent);
    }
    platform::TAlertResult RunAlert(const platform::TAlertRequest& request, const platform::IWindow* parent) override {
        Parents.push_back(parent);
        return FakeDialogs::RunAlert(request, parent);
    }

    std::vector<const platform::IWindow*> Parents;
};

// A page in a window, its connector with the dialog handlers registered.
class DialogFixture : public testing::Test {
protected:
    DialogFixture() {
        services::RegisterDialogHandlers();
        // Replaces the fake platform's dialogs; reach them through `dialogs` only.
        auto recording = std::make_unique<ParentRecordingDialogs>();
        dialogs = recording.get();
        platform::SetDialogs(std::move(recording));
        connector->SetBrowser(browser.get());
        connector->SetOwnerWindow(window.get());
    }

    fakes::FakeWebBrowser& Page() { return *platform.LastWebBrowser(); }

    void Post(int messageId, const std::string& data) {
        fakes::PostMessage(Page(), messageId, data);
    }

    // Every message the page has been handed so far, as compact JSON.
    std::vector<std::string> Sent() {
        return fakes::SentMessageTexts(Page());
    }

    // Lets queued work (answers sent on a later turn) run.
    void NextTurn() { platform.App().ProcessMessages(); }

    fakes::FakePlatform platform;
    ParentRecordingDialogs* dialogs = nullptr;
    std::unique_ptr<platform::IWindow> window = platform::Application().CreateWindow();
    std::unique_ptr<webview::TZylWynWebBrowser> browser = std::make_unique<webview::TZylWynWebBrowser>();
    std::unique_ptr<bridge::TCorvaneConnector> connector = std::make_unique<bridge::TCorvaneConnector>();
};

}  // namespace corvane::test
