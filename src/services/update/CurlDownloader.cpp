/*
 * Runs each HTTP transfer on a worker thread and hands progress and completion back through
 * PostToMainThread. Start moves the request and callbacks into a TTransfer that the thread owns;
 * Perform then drives libcurl, whose callbacks fill the body and poll the shared cancel flag. The
 * token FAlive belongs to the downloader, and queued callbacks test it on the main thread, so they
 * do nothing once the downloader is gone. A second Start joins the previous worker first, so it
 * blocks until that transfer has ended.
 */
#include "services/update/Downloader.h"

#include "json/Base64.h"
#include "platform/Application.h"
#include "services/update/UpdateRules.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace corvane::services {

namespace {

constexpr long MaxRedirects = 10;
constexpr long StallSeconds = 30;
constexpr auto ProgressInterval = std::chrono::milliseconds(100);

// curl_global_init has to precede other libcurl calls; the flag makes it run once however many
// downloaders are built.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the worker shares with the main thread's callbacks. The callbacks run
// only while the downloader's token is alive.
struct TTransfer {
    TDownloadRequest Request;
    IDownloader::TProgress Progress;
    IDownloader::TDone Done;
    std::weak_ptr<int> Alive;
    // Points at the downloader's FCancel, which outlives the transfer because the destructor joins
    // the worker before the members go.
    std::atomic<bool>* Cancel = nullptr;
    std::string Body;
    std::chrono::steady_clock::time_point LastProgress{};
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<TTransfer*>(user)->Body.append(data, size * count);
    return size * count;
}

// libcurl also calls this while no data flows, which lets a stalled transfer notice Cancel. A
// nonzero return aborts the transfer, and Perform then reports an error.
int ReportProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<TTransfer*>(user);
    if (transfer->Cancel->load()) return 1;
    const auto time = std::chrono::steady_clock::now();
    // With a report sent at 0 ms, one due at 60 ms is dropped and one at 110 ms passes, so the
    // last bytes may go unreported.
    if (!transfer->Progress || now == 0 || time - transfer->LastProgress < ProgressInterval) return 0;
    transfer->LastProgress = time;
    platform::Application().PostToMainThread(
        [alive = transfer->Alive, progress = transfer->Progress, now, total] {
            if (!alive.expired()) progress(now, total);
        });
    return 0;
}

TDownloadResult Perform(TTransfer& transfer) {
    TDownloadResult result;
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.Error = "the transfer could not be set up";
        return result;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    const TDownloadRequest& request = transfer.Request;
    if (!request.Username.empty() && !request.Password.empty()) {
        // Sent with the first request rather than after a challenge.
        const std::string header =
            "Authorization: Basic " + json::EncodeBase64Line(request.Username + ":" + request.Password);
        headers = curl_slist_append(headers, header.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_URL, request.URL.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, MaxRedirects);
    // Less than 1 byte per second for 30 seconds ends the transfer; no limit is set on its total
    // time.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, StallSeconds);
    // Keeps libcurl from using signals for timeouts, which would not work in a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, ReportProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // The header list must live until the transfer is over, as libcurl does not copy it.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    if (code != CURLE_OK) {
        // A body cut short of its Content-Length lands here even after a 200.
        result.Error = errorText[0] ? errorText : curl_easy_strerror(code);
        return result;
    }
    result.Status = static_cast<int>(status);
    // Other statuses come back with Status set but Body and Error empty, so callers have to look
    // at Status too.
    if (IsSuccessStatus(result.Status)) result.Body = std::move(transfer.Body);
    return result;
}

class TCurlDownloader final : public IDownloader {
public:
    TCurlDownloader() { InitCurlOnce(); }

    ~TCurlDownloader() override {
        FCancel = true;
        FAlive.reset();
        if (FWorker.joinable()) FWorker.join();
    }

    void Start(TDownloadRequest request, TProgress progress, TDone done) override {
        if (FWorker.joinable()) FWorker.join();
        // Cleared only after the join; any earlier and a cancelled transfer still running could
        // carry on.
        FCancel = false;
        auto transfer = std::make_unique<TTransfer>();
        transfer->Request = std::move(request);
        transfer->Progress = std::move(progress);
        transfer->Done = std::move(done);
        transfer->Alive = FAlive;
        transfer->Cancel = &FCancel;
        FWorker = std::thread([transfer = std::move(transfer)] {
            TDownloadResult result = Perform(*transfer);
            // Unlike progress, done is called without a test for empty, so Start needs a callable
            // one.
            platform::Application().PostToMainThread(
                [alive = transfer->Alive, done = std::move(transfer->Done), result = std::move(result)]() mutable {
                    if (!alive.expired()) done(std::move(result));
                });
        });
    }

    void Cancel() override { FCancel = true; }

private:
    std::shared_ptr<int> FAlive = std::make_shared<int>(0);
    std::atomic<bool> FCancel{false};
    std::thread FWorker;
};

}  // namespace

std::unique_ptr<IDownloader> CreateCurlDownloader() { return std::make_unique<TCurlDownloader>(); }

}  // namespace corvane::services
