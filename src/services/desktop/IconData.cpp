/*
 * Turns an icon's URL into raw bytes, or into nothing when the URL is refused or cannot be read.
 * ReadIconData parses the URL with libcurl and branches on its scheme: a file is read from disk,
 * while an http URL is fetched only after its host and port have been checked against the page's.
 * Both routes apply MaxIconBytes. Curl handles and strings sit in unique_ptrs, so an early return
 * releases them too.
 */
#include "services/desktop/IconData.h"

#include "base/AsciiCase.h"
#include "base/FileIo.h"

#include <curl/curl.h>

#include <filesystem>
#include <memory>
#include <system_error>

namespace corvane::services {

namespace {

struct TUrlRelease {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct TEasyRelease {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct TTextRelease {
    void operator()(char* text) const { curl_free(text); }
};

// One part of a parsed URL, percent-decoded where `flags` say so; empty when absent.
std::string Part(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK) return {};
    const std::unique_ptr<char, TTextRelease> owned(text);
    return text;
}

std::unique_ptr<CURLU, TUrlRelease> Parse(const std::string& text) {
    std::unique_ptr<CURLU, TUrlRelease> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return nullptr;
    return url;
}

bool IsLoopback(const std::string& host) {
    return host == "127.0.0.1" || base::SameText(host, "localhost") || host == "[::1]";
}

std::optional<std::string> ReadFileUrl(CURLU* url) {
    const std::string path = Part(url, CURLUPART_PATH, CURLU_URLDECODE);
    // When file_size fails it returns the largest uintmax_t and sets `error`, so a file that
    // vanishes between the two calls is refused by the size test as well.
    std::error_code error;
    // Only a regular file: a device or a pipe could block or never end.
    if (!std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) > MaxIconBytes ||
        error) {
        return std::nullopt;
    }
    try {
        return base::ReadWholeFile(path);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

// libcurl calls this once per received chunk. Any return other than the chunk's size makes
// curl_easy_perform fail, so an oversized answer yields nothing rather than a cut-off image: with
// 8,388,000 bytes held, a chunk of 1,000 passes the limit of 8,388,608.
size_t Collect(char* data, size_t size, size_t count, void* target) {
    auto& bytes = *static_cast<std::string*>(target);
    if (bytes.size() + size * count > MaxIconBytes) return 0;  // ends the transfer
    bytes.append(data, size * count);
    return size * count;
}

std::optional<std::string> ReadHttpUrl(const std::string& text) {
    const std::unique_ptr<CURL, TEasyRelease> easy(curl_easy_init());
    if (!easy) return std::nullopt;
    std::string bytes;
    curl_easy_setopt(easy.get(), CURLOPT_URL, text.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_PROTOCOLS_STR, "http");
    // Bypasses any proxy, including one set in the environment, since a loopback address means
    // something else on another machine.
    curl_easy_setopt(easy.get(), CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy.get(), CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &bytes);
    if (curl_easy_perform(easy.get()) != CURLE_OK) return std::nullopt;
    return bytes;
}

}  // namespace

std::optional<std::string> ReadIconData(const std::string& url, const std::string& pageUrl) {
    const auto parsed = Parse(url);
    if (!parsed) return std::nullopt;
    const std::string scheme = Part(parsed.get(), CURLUPART_SCHEME);
    if (scheme == "file") return ReadFileUrl(parsed.get());
    if (scheme != "http") return std::nullopt;

    const auto page = Parse(pageUrl);
    if (!page || Part(page.get(), CURLUPART_SCHEME) != "http") return std::nullopt;
    const std::string port = Part(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!IsLoopback(Part(parsed.get(), CURLUPART_HOST)) || port != Part(page.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT))
        return std::nullopt;
    return ReadHttpUrl(url);
}

}  // namespace corvane::services
