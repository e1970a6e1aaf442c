#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace corvane::services {

struct TDownloadRequest {
    std::string URL;
    // Basic authorization is sent only when both are non-empty.
    std::string Username;
    std::string Password;
};

struct TDownloadResult {
    // The HTTP status; 0 when the transfer ended without a complete response.
    int Status = 0;
    // Only for the success statuses; never the body of an error answer.
    std::string Body;
    // Why the transfer failed, for the log; empty when it did not.
    std::string Error;
};

// Fetches one URL at a time off the main thread. Progress (at most ten times a
// second) and completion are called on the main thread, and never after the
// downloader is gone.
class IDownloader {
public:
    using TProgress = std::function<void(std::int64_t position, std::int64_t size)>;
    using TDone = std::function<void(TDownloadResult result)>;

    virtual ~IDownloader() = default;
    virtual void Start(TDownloadRequest request, TProgress progress, TDone done) = 0;
    // Ends the running transfer soon; its completion still comes, as a failure.
    virtual void Cancel() = 0;
};

// libcurl on a worker thread; completion goes through PostToMainThread.
std::unique_ptr<IDownloader> CreateCurlDownloader();

}  // namespace corvane::services
