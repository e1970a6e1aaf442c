#include "json/Base64.h"
#include "json/Value.h"
#include "json/Writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::json {
namespace {

// Every byte value, so that both halves of the alphabet and "+" and "/" occur.
std::string Bytes(std::size_t count) {
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return bytes;
}

std::string WithoutBreaks(std::string text) {
    std::erase(text, '\r');
    std::erase(text, '\n');
    return text;
}

TEST(Base64, EncodesTailsWithPadding) {
    struct Case {
        const char* bytes;
        const char* text;
    };
    const Case cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
                          {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF", "+/8="}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(EncodeBase64Line(c.bytes), c.text);
        EXPECT_EQ(EncodeBase64Lines(c.bytes), c.text);
    }
}

struct Layout {
    std::vector<std::size_t> lineLengths;
    bool endsWithBreak = false;
};

Layout LayoutOf(const std::string& text) {
    Layout layout;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lineBreak = text.find("\r\n", start);
        if (lineBreak == std::string::npos) {
            layout.lineLengths.push_back(text.size() - start);
            break;
        }
        layout.lineLengths.push_back(lineBreak - start);
        start = lineBreak + 2;
        layout.endsWithBreak = start == text.size();
    }
    return layout;
}

TEST(Base64, LinesBreakAfterEvery76Characters) {
    struct Case {
        std::size_t bytes;
        Layout layout;
    };
    const Case cases[] = {
        {0, {{}, false}},
        {1, {{4}, false}},
        {55, {{76}, false}},  // 18 groups and a padded one fill the line, yet no break
        {56, {{76}, false}},
        {57, {{76}, true}},   // a multiple of 57 bytes ends with a break
        {58, {{76, 4}, false}},
        {100, {{76, 60}, false}},
        {114, {{76, 76}, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::string text = EncodeBase64Lines(Bytes(c.bytes));
        const Layout layout = LayoutOf(text);
        EXPECT_EQ(layout.lineLengths, c.layout.lineLengths);
        EXPECT_EQ(layout.endsWithBreak, c.layout.endsWithBreak);
        EXPECT_EQ(WithoutBreaks(text), EncodeBase64Line(Bytes(c.bytes)));
    }
}

// Encoded in pieces of whole lines as a file is read, the text is the one the
// whole input gives, whatever the last piece holds.
TEST(Base64, LinesEncodedPieceByPieceMatchTheWhole) {
    for (const std::size_t size : {0u, 1u, 56u, 57u, 58u, 171u, 173u, 1000u}) {
        for (const std::size_t pieceLines : {1u, 2u, 5u}) {
            SCOPED_TRACE(testing::Message() << size << " bytes in pieces of " << pieceLines << " lines");
            const std::string bytes = Bytes(size);
            const std::string_view lineBreak = "\\u000d\\u000a";
            std::string text(Base64LinesSize(size, lineBreak.size()), '\0');
            char* at = text.data();
            const std::size_t piece = pieceLines * Base64LineBytes;
            std::size_t offset = 0;
            do {
                at = EncodeBase64LinesInto(std::string_view(bytes).substr(offset, piece), lineBreak, at);
                offset += piece;
            } while (offset < size);
            EXPECT_EQ(at, text.data() + text.size());
            EXPECT_EQ(text, EncodeBase64Lines(bytes, lineBreak));
        }
    }
}

TEST(Base64, BothFormsDecodeToTheSameBytes) {
    for (std::size_t count = 0; count <= 200; ++count) {
        SCOPED_TRACE(count);
        const std::string bytes = Bytes(count);
        const std::string line = EncodeBase64Line(bytes);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(DecodeBase64(line), bytes);
        EXPECT_EQ(DecodeBase64(EncodeBase64Lines(bytes)), bytes);
    }
}

TEST(Base64, DecodingSkipsStrayCharactersAndDropsIncompleteBits) {
    struct Case {
        const char* text;
        const char* bytes;
    };
    const Case cases[] = {
        {"Zm9v YmFy\r\n", "foobar"},
        {" Z\tm-9*v\nY!m\"F'y", "foobar"},
        {"Zm9vYg", "foob"},       // unpadded
        {"Zm9v=YmFy", "foobar"},  // "=" in the middle is skipped like any stray character
        {"Zm9vY", "foo"},         // six bits left over
        {"Z", ""},
        {"", ""},
        {"!!!===***\r\n", ""},
        {"\xC3\xA9Zg==", "f"},    // bytes outside ASCII are stray too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DecodeBase64(c.text), c.bytes);
    }
}

TEST(Base64, TheLineWriterGivesTheSameTextWhateverThePieces) {
    const std::string bytes = Bytes(200);
    for (std::size_t piece : {1, 2, 3, 4, 5, 7, 64, 200}) {
        SCOPED_TRACE(piece);
        for (std::size_t count : {0, 1, 2, 3, 100, 199, 200}) {
            std::string text(TBase64LineWriter::EncodedSize(count), '?');
            TBase64LineWriter writer(text.data());
            for (std::size_t at = 0; at < count; at += piece)
                writer.Append(std::string_view(bytes).substr(at, std::min(piece, count - at)));
            EXPECT_EQ(writer.Finish(), text.data() + text.size());
            EXPECT_EQ(text, EncodeBase64Line(bytes.substr(0, count)));
        }
    }
}

// Large payloads take the fast paths of the encoders and decoder; they must
// come back byte for byte, stray characters or not.
TEST(Base64, LargePayloadsRoundTripExactly) {
    std::string bytes(3'000'001, '\0');
    std::uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    EXPECT_EQ(DecodeBase64(EncodeBase64Line(bytes)), bytes);
    const std::string lines = EncodeBase64Lines(bytes);
    EXPECT_EQ(DecodeBase64(lines), bytes);
    std::string spaced;
    for (std::size_t at = 0; at < lines.size(); at += 5) spaced += lines.substr(at, 5) + " ";
    EXPECT_EQ(DecodeBase64(spaced), bytes);
}

// The lines written straight into a JSON text are the text the JSON writer
// makes of them, at every length around a line's end.
TEST(Base64Test, LinesInJsonAreWhatTheWriterMakesOfThem) {
    for (const std::size_t size : {0u, 1u, 56u, 57u, 58u, 114u, 200u}) {
        const std::string bytes(size, '\xC3');
        const std::string expected = "[" + WriteAscii(Value::String(EncodeBase64Lines(bytes))) + "]";
        EXPECT_EQ(EncodeBase64Lines(bytes, "\\u000d\\u000a", "[\"", "\"]"), expected) << size << " bytes";
    }
}

}  // namespace
}  // namespace corvane::json
