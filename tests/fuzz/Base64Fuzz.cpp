// Both encodings decode back to the bytes; decoding any text never fails and
// re-encodes to text that decodes to the same bytes.
#include "fuzz/FuzzSupport.h"
#include "json/Base64.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::Bytes(data, size);
    FUZZ_CHECK(json::DecodeBase64(json::EncodeBase64Line(bytes)) == bytes);
    FUZZ_CHECK(json::DecodeBase64(json::EncodeBase64Lines(bytes)) == bytes);
    const std::string decoded = json::DecodeBase64(bytes);
    FUZZ_CHECK(json::DecodeBase64(json::EncodeBase64Line(decoded)) == decoded);
    return 0;
}
