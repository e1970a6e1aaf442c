/*
 * Queries CUPS for destinations and default media and submits finished PDFs through libcups. Each
 * public function opens a connection with Connect, loads the destinations into a TDestinations
 * and, except for the listing, looks one up with Find; nothing is carried over between calls. The
 * queries answer an unreachable server with an empty result, while SubmitCupsPdf throws. The
 * connection is declared before the objects obtained through it, so they are released before it
 * closes.
 */
#include "platform/gtk/print/CupsClient.h"

#include <cups/cups.h>

#include <algorithm>
#include <memory>
#include <span>
#include <stdexcept>
#include <sys/socket.h>

namespace corvane::platform::gtk {

namespace {

// Long enough for a busy local daemon, short enough that a dead server
// never stalls the page for long.
constexpr int ConnectMilliseconds = 3000;
constexpr double ReplySeconds = 10;

// Gives up on the first timeout instead of waiting again.
int GiveUp(http_t*, void*) { return 0; }

struct THttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
using THttp = std::unique_ptr<http_t, THttpClose>;

struct TDestInfoFree {
    void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};

// Null when no connection could be made within the limit; callers must test it.
THttp Connect() {
    // libcups keeps the server it found first; forgetting it makes every
    // connection follow CUPS_SERVER and client.conf as they are now.
    cupsSetServer(nullptr);
    THttp http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, ConnectMilliseconds,
                            nullptr));
    if (http) httpSetTimeout(http.get(), ReplySeconds, GiveUp, nullptr);
    return http;
}

// The destinations of one connection, released with it.
class TDestinations {
public:
    explicit TDestinations(http_t* http) : FCount(cupsGetDests2(http, &FList)) {}
    ~TDestinations() { cupsFreeDests(FCount, FList); }
    TDestinations(const TDestinations&) = delete;
    TDestinations& operator=(const TDestinations&) = delete;

    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge size.
    std::span<cups_dest_t> All() const { return {FList, static_cast<std::size_t>(std::max(FCount, 0))}; }

    // Splits "office/draft" into queue "office" and instance "draft"; without a slash the whole
    // name is the queue and the instance is null. The result points into FList, so it must not
    // outlive this object.
    cups_dest_t* Find(const std::string& name) const {
        const std::size_t slash = name.find('/');
        const std::string queue = name.substr(0, slash);
        const std::string instance = slash == std::string::npos ? std::string() : name.substr(slash + 1);
        return cupsGetDest(queue.c_str(), instance.empty() ? nullptr : instance.c_str(), FCount, FList);
    }

private:
    // Must stay declared before FCount: members are initialised in this order, and the call that
    // sets FCount also fills FList, which a later nullptr would wipe out.
    cups_dest_t* FList = nullptr;
    int FCount;
};

std::string NameOf(const cups_dest_t& dest) {
    return dest.instance ? std::string(dest.name) + "/" + dest.instance : std::string(dest.name);
}

// An inch is 2540 hundredths of a millimetre or 72 points, so a margin of 635 gives 18 points.
double HundredthsOfMmToPoints(int value) { return value * 72.0 / 2540; }

bool Succeeded(ipp_status_t status) { return status <= IPP_STATUS_OK_CONFLICTING; }

[[noreturn]] void Fail(const std::string& name, const char* what) {
    throw std::runtime_error("Printer \"" + name + "\" " + what + ": " + cupsLastErrorString());
}

}  // namespace

TCupsDestinations ListCupsDestinations() {
    TCupsDestinations found;
    const THttp http = Connect();
    if (!http) return found;
    const TDestinations dests(http.get());
    for (const cups_dest_t& dest : dests.All()) {
        found.Names.push_back(NameOf(dest));
        if (dest.is_default) found.Default = found.Names.back();
    }
    return found;
}

std::optional<TPageGeometry> CupsDefaultMedia(const std::string& name) {
    const THttp http = Connect();
    if (!http) return std::nullopt;
    const TDestinations dests(http.get());
    cups_dest_t* dest = dests.Find(name);
    if (!dest) return std::nullopt;
    const std::unique_ptr<cups_dinfo_t, TDestInfoFree> info(cupsCopyDestInfo(http.get(), dest));
    cups_size_t size{};
    if (!info || !cupsGetDestMediaDefault(http.get(), dest, info.get(), CUPS_MEDIA_FLAGS_DEFAULT, &size) ||
        size.width <= 0 || size.length <= 0)
        return std::nullopt;
    return TPageGeometry{HundredthsOfMmToPoints(size.width), HundredthsOfMmToPoints(size.length),
                         HundredthsOfMmToPoints(size.left),  HundredthsOfMmToPoints(size.top),
                         HundredthsOfMmToPoints(size.right), HundredthsOfMmToPoints(size.bottom)};
}

bool CupsDestinationExists(const std::string& name) {
    const THttp http = Connect();
    return http && TDestinations(http.get()).Find(name);
}

void SubmitCupsPdf(const std::string& name, const std::string& title, std::string_view pdf) {
    const THttp http = Connect();
    if (!http) throw std::runtime_error("Printer \"" + name + "\" cannot be reached: the print server does not answer.");
    const TDestinations dests(http.get());
    cups_dest_t* dest = dests.Find(name);
    if (!dest) throw std::runtime_error("Printer \"" + name + "\" is not available.");
    const std::unique_ptr<cups_dinfo_t, TDestInfoFree> info(cupsCopyDestInfo(http.get(), dest));
    const char* jobTitle = title.empty() ? nullptr : title.c_str();
    int job = 0;
    if (!Succeeded(cupsCreateDestJob(http.get(), dest, info.get(), &job, jobTitle, 0, nullptr)))
        Fail(name, "refused the job");
    bool sent = cupsStartDestDocument(http.get(), dest, info.get(), job, jobTitle, CUPS_FORMAT_PDF, 0, nullptr, 1) ==
                HTTP_STATUS_CONTINUE;
    constexpr std::size_t Chunk = 64 * 1024;
    // 150000 bytes go out as 65536, 65536 and 18928; the first failed write ends the loop.
    for (std::size_t at = 0; sent && at < pdf.size(); at += Chunk) {
        const std::string_view part = pdf.substr(at, Chunk);
        sent = cupsWriteRequestData(http.get(), part.data(), part.size()) == HTTP_STATUS_CONTINUE;
    }
    // The job already exists at the server, so it is cancelled rather than left without its
    // document. The reason is copied first because the cancel request replaces the last error.
    if (!sent) {
        const std::string reason = cupsLastErrorString();
        cupsCancelDestJob(http.get(), dest, job);
        throw std::runtime_error("Printer \"" + name + "\" did not take the document: " + reason);
    }
    // The server's verdict on the document comes with this call, so earlier successful writes do
    // not yet mean it was accepted.
    if (!Succeeded(cupsFinishDestDocument(http.get(), dest, info.get()))) Fail(name, "did not take the document");
}

}  // namespace corvane::platform::gtk
