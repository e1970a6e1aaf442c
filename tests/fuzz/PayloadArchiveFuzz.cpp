// A file image goes through the payload search; the bytes, and any payload
// found in them, open as an archive whose every entry reads or is refused.
#include "fuzz/FuzzSupport.h"
#include "package/PayloadReader.h"
#include "package/WebResourceArchive.h"

using namespace corvane;

namespace {

void ReadArchive(std::string bytes) {
    const auto archive = package::TWebResourceArchive::Open(std::make_shared<const std::string>(std::move(bytes)));
    if (!archive) return;
    for (const std::string& name : archive->EntryNames()) {
        FUZZ_CHECK(archive->Contains(name));
        archive->Read(name);
    }
    archive->Read("index.html");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view image = fuzz::Bytes(data, size);
    if (std::optional<std::string> payload = package::ExtractPayload(image)) {
        FUZZ_CHECK(payload->size() < image.size());
        ReadArchive(std::move(*payload));
    }
    ReadArchive(std::string(image));
    return 0;
}
