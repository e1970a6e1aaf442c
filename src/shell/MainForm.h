#pragma once

#include "server/ResourceServer.h"
#include "services/update/AppUpdate.h"
#include "shell/DevReload.h"
#include "shell/NativeForm.h"

#include <memory>

namespace corvane::shell {

// The main window: finds the application in the executable (or, in
// development, in its folder), starts the local server and shows the start
// page. Closing it ends the application.
class TForm4 : public TCustomNativeForm {
public:
    // Runs FormCreate; throws package::TStartupError with the text to report.
    TForm4();
    ~TForm4() override;

    // The default menu bar's actions.
    void Reload1Click();
    void Minimize1Click();
    void Minimize2Click();
    void About1Click();
    void SupportCenter1Click();

    void DoHandleConnectionMessage(bridge::TCorvaneConnector& sender, int messageId,
                                   const json::Value& messageData) override;

private:
    void FormCreate();
    // Returns what the resource server serves.
    std::shared_ptr<const server::IContentSource> LoadPayloadAndManifest();
    std::shared_ptr<const server::IContentSource> LoadFolderAndManifest();
    void BuildDefaultMenu();
    void CreateUpdater();
    // A restart the update asks for is left to the page: it hears 106.
    void ZylWynAppUpdate1AppRestart(bool& allow);

    std::unique_ptr<server::TResourceServer> IdHTTPServer1;
    std::unique_ptr<services::TZylWynAppUpdate> ZylWynAppUpdate1;
    std::unique_ptr<TDevReload> FDevReload;  // in development only
};

}  // namespace corvane::shell
