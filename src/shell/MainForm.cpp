#include "shell/MainForm.h"

#include "platform/Application.h"
#include "shell/Manifest.h"
#include "shell/PayloadReader.h"
#include "shell/ProcessState.h"
#include "shell/WindowSettings.h"

#include <chrono>
#include <optional>

namespace corvane::shell {

namespace {
constexpr platform::TSize DesignedClientSize{640, 480};
}

TForm4::TForm4() : TCustomNativeForm(platform::Application().CreateWindow(), nullptr) {
    FWindow->SetClientSize(DesignedClientSize);
    FWindow->OnClose = [] { platform::Application().Terminate(); };
    FormCreate();
}

TForm4::~TForm4() {
    // The server's threads must not outlive the window that owns it.
    if (IdHTTPServer1) IdHTTPServer1->Stop();
}

void TForm4::LoadPayloadAndManifest() {
    TProcessState& state = ProcessState();
    std::optional<std::string> payload = ReadPayload();
    if (!payload) throw TStartupError::ResourceNotFound(ManifestEntryName);
    state.Payload = std::make_shared<const std::string>(std::move(*payload));
    state.Archive = TWebResourceArchive::Open(state.Payload);
    if (!state.Archive) throw TStartupError::ResourceNotFound(ManifestEntryName);
    state.Manifest = ReadManifest(*state.Archive);
}

void TForm4::FormCreate() {
    TProcessState& state = ProcessState();
    state.Random.seed(static_cast<std::mt19937::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count()));

    LoadPayloadAndManifest();

    ApplyWindowSettings(*this, ReadWindowSettings(*state.Archive, state.Manifest.MainForm), true, this);

    IdHTTPServer1 = std::make_unique<TResourceServer>(state.Payload);
    // A missing file means the page will not take the cover away itself.
    IdHTTPServer1->OnNotFound = [alive = Token(), this] {
        platform::Application().PostToMainThread([alive, this] {
            if (!alive.expired()) RemoveLoadingCover();
        });
    };
    IdHTTPServer1->Start(state.Random);
    state.ServerPort = IdHTTPServer1->Port();

    state.Windows.push_back(this);

    SetUpPage("http://127.0.0.1:" + std::to_string(state.ServerPort) + "/" + state.Manifest.ProjectHTML);
}

}  // namespace corvane::shell
