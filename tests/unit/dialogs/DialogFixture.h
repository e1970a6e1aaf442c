#pragma once

#include "fakes/FakePlatform.h"
#include "support/PageFixture.h"

#include <memory>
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

// A page in a window whose dialogs note their parent window.
class DialogFixture : public PageFixture {
protected:
    DialogFixture() {
        auto recording = std::make_unique<ParentRecordingDialogs>();
        dialogs = recording.get();
        platform.SetDialogs(std::move(recording));
    }

    ParentRecordingDialogs* dialogs = nullptr;
};

}  // namespace corvane::test
