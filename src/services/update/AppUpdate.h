#pragma once

#include "base/Event.h"
#include "services/update/Downloader.h"
#include "services/update/UpdateRules.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::services {

class TIniFile;

// One file entry of the control file.
struct TZylWynAppUpdateFile {
    std::string FLocalVersion;  // placeholders expanded
    std::int32_t FNewCheckSum = -1;
    std::string FNewVersion;
    std::string FURL;
    std::string FTargetDir;  // placeholders expanded, ends with "/" when not empty
    std::int32_t FNewSize = -1;
    bool FAppUpdate = false;
    std::string FFileVersion;
    std::string FDescription;
    std::string FParams;
    bool FMandatory = false;
    std::int32_t FFileSize = -1;
    std::string FRestartMessage;
    bool FActive = true;
    std::string FSha256;  // hexadecimal digest of the package; empty when not given
};

struct TZylWynAppUpdateLogging {
    bool Enabled = false;
    std::string Filename;
};

struct TZylWynAppUpdateAppInfo {
    std::string UpdateMessage;
    std::string WhatsNew;
    std::string URL;
    std::string EULA;
};

// What the updater needs to know about the running application.
struct TUpdateEnvironment {
    // The path the executable was started from; restarts run it again.
    std::string ExecutablePath;
    TPlaceholderFolders Folders;  // App is the folder of ExecutablePath
    // Ed25519, Base64; when empty, packages are checked by their SHA-256.
    std::string PublicKey;
};

// The environment of this process: the executable as started, $TMPDIR (else
// /tmp), the documents folder (else $HOME/Documents), $HOME.
TUpdateEnvironment ProcessUpdateEnvironment(std::string publicKey);

// Checks the control file, downloads, verifies and installs packages, and
// restarts the application. Main thread only; waiting downloads keep the main
// loop running, so the updater says when it is busy.
class TZylWynAppUpdate {
public:
    static constexpr std::string_view ComponentVersion = "1.0.0.3";

    TZylWynAppUpdate(std::unique_ptr<IDownloader> downloader, TUpdateEnvironment environment);

    // Settings.
    std::string URL;
    std::string NewVersion;
    std::string Username;
    std::string Password;
    TZylWynAppUpdateLogging Logging;
    TZylWynAppUpdateAppInfo AppInfo;

    // Downloads the control file and decides whether a newer version exists.
    bool NewVersionAvailable();
    // Installs the out-of-date entries of the last check, then handles a restart.
    void StartUpdate();
    // Starts the executable again as an independent process with `params`
    // split into arguments. Throws std::runtime_error when it cannot start.
    void RestartApplication(const std::string& params) const;

    bool Busy() const { return FBusy; }
    const std::vector<TZylWynAppUpdateFile>& FileList() const { return FFileList; }
    std::int32_t FileCount() const { return FFileCount; }
    bool RequireRestart() const { return FRequireRestart; }
    bool UpdatedFiles() const { return FUpdatedFiles; }
    const std::string& ControlFileName() const { return FControlFileName; }
    // Entries of the last update run that were installed, and that were due but failed.
    int InstalledCount() const { return FInstalledCount; }
    int FailedCount() const { return FFailedCount; }

    // Appends one line to the update log when logging is enabled.
    void Log(std::string_view message) const;
    // The log file as the settings name it.
    std::string LogFileName() const;

    base::TEvent<const std::string&, std::int64_t, std::int64_t> OnFileProgress;  // file name, position, size
    base::TEvent<const TZylWynAppUpdateFile&, int> OnFileDownloaded;
    std::function<void(bool& allow)> OnAppRestart;
    std::function<void()> OnAppDoClose;

private:
    class TBusyScope;

    TDownloadResult Fetch(const std::string& url, const std::string& progressName);
    int URLGetFile(const std::string& url, const std::string& path);
    void ReadFileSection(const TIniFile& ini, int number);
    bool IsOutOfDate(const TZylWynAppUpdateFile& file, const std::string& itemPath);
    bool ChecksumDiffers(const std::string& path, std::int32_t expected) const;
    bool SizeDiffers(const std::string& path, std::int32_t expected) const;
    std::string RefusalOf(const TZylWynAppUpdateFile& file, const std::string& packagePath);
    bool Install(const std::string& itemPath, const std::string& packagePath);
    void MoveBackupAway(const std::string& backupPath);
    void HandleRestart();
    std::string ItemPath(const TZylWynAppUpdateFile& file) const;

    std::unique_ptr<IDownloader> FDownloader;
    TUpdateEnvironment FEnvironment;
    std::string FControlFileName;
    std::int32_t FFileCount = 0;
    std::vector<TZylWynAppUpdateFile> FFileList;
    bool FRequireRestart = false;
    bool FUpdatedFiles = false;
    std::string FRestartParams;
    std::string FRestartMessage;
    bool FBusy = false;
    int FInstalledCount = 0;
    int FFailedCount = 0;
};

}  // namespace corvane::services
