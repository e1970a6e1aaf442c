/*
 * Checks both directions of the message bridge between a page and its window, using a fake web
 * view. A posted message is Base64 of a JSON object with MessageID and MessageData; the connector
 * decodes it and either handles it or passes it to OnMessage, where the fixture records it. In the
 * other direction SendWebMessage queues a script that hands the page the same kind of text, and
 * DecodeScript unpacks it. Scripts run one at a time, so a test must complete the first to see the
 * second.
 */
#include "bridge/Connector.h"
#include "bridge/Dispatch.h"
#include "fakes/FakePlatform.h"
#include "json/Base64.h"
#include "json/Parser.h"
#include "json/Writer.h"
#include "support/Environment.h"
#include "webview/WebBrowser.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace corvane;

namespace {

struct TReceived {
    int Id;
    std::string Data;  // compact JSON of MessageData
};

// A connector attached to a fake web view, recording what reaches the window.
class ConnectorTest : public testing::Test {
protected:
    // `platform` is declared before the browser, so it is in place when this body creates one and
    // is destroyed after it. Tests start in TypeScript mode, where scripts call the plain function
    // name.
    ConnectorTest() {
        browser = std::make_unique<webview::TZylWynWebBrowser>();
        connector = std::make_unique<bridge::TCorvaneConnector>();
        connector->SetBrowser(browser.get());
        connector->SetIsTypescript(true);
        connector->OnMessage = [this](bridge::TCorvaneConnector&, int id, const json::Value& data) {
            received.push_back({id, json::WriteAscii(data)});
        };
    }

    fakes::FakeWebBrowser& Fake() { return *platform.LastWebBrowser(); }
    void PostJson(const std::string& jsonText) { Fake().Post("ZylCorvane", json::EncodeBase64Line(jsonText)); }

    // The message a queued script hands to the page.
    static json::Value DecodeScript(const std::string& script, const std::string& prefix) {
        EXPECT_EQ(script.rfind(prefix, 0), 0u) << script;
        EXPECT_TRUE(script.ends_with("');"));
        // Cuts off the prefix and the three closing characters, leaving the Base64 text.
        const std::string transport = script.substr(prefix.size(), script.size() - prefix.size() - 3);
        const std::string text = json::DecodeBase64(transport);
        for (unsigned char c : text) EXPECT_LT(c, 0x80) << "the JSON text must be pure ASCII: " << text;
        std::optional<json::Value> message = json::Parse(text);
        EXPECT_TRUE(message);
        return message ? *message : json::Value();
    }

    fakes::FakePlatform platform;
    std::unique_ptr<webview::TZylWynWebBrowser> browser;
    std::unique_ptr<bridge::TCorvaneConnector> connector;
    std::vector<TReceived> received;
};

struct TReceiveCase {
    const char* Name;
    std::string Posted;      // transport text as the page posts it
    int ExpectedId;          // 0: nothing reaches the window
    const char* ExpectedData;
};

class ReceiveTest : public ConnectorTest, public testing::WithParamInterface<TReceiveCase> {};

TEST_P(ReceiveTest, DispatchesOnlyUsableMessagesToTheWindow) {
    Fake().Post("ZylCorvane", GetParam().Posted);
    if (GetParam().ExpectedId == 0) {
        EXPECT_TRUE(received.empty());
    } else {
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].Id, GetParam().ExpectedId);
        EXPECT_EQ(received[0].Data, GetParam().ExpectedData);
    }
    EXPECT_TRUE(Fake().Scripts.empty()) << "nothing is answered here";
}

std::string Transport(const std::string& jsonText) { return json::EncodeBase64Line(jsonText); }

// Unknown numbers 6 and 900 go to the window, while 36 without a handler is dropped. A number in
// quotes and Base64 split by a line break are accepted; a missing MessageData or one that is not
// an object is not. The case names become part of the test names, so they must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReceiveTest,
    testing::Values(
        TReceiveCase{"WindowNumber", Transport(R"({"MessageID":16,"MessageData":{"a":1}})"), 16, R"({"a":1})"},
        TReceiveCase{"IdAsString", Transport(R"({"MessageID":"16","MessageData":{}})"), 16, "{}"},
        TReceiveCase{"EmptyData", Transport(R"({"MessageID":12,"MessageData":{}})"), 12, "{}"},
        TReceiveCase{"UnknownSmall", Transport(R"({"MessageID":6,"MessageData":{}})"), 6, "{}"},
        TReceiveCase{"UnknownLarge", Transport(R"({"MessageID":900,"MessageData":{}})"), 900, "{}"},
        TReceiveCase{"LineBrokenBase64", "eyJNZXNzYWdlSUQiOjE2LCJNZXNz\r\nYWdlRGF0YSI6e319", 16, "{}"},
        TReceiveCase{"FractionalId", Transport(R"({"MessageID":36.5,"MessageData":{}})"), 0, ""},
        TReceiveCase{"NoData", Transport(R"({"MessageID":16})"), 0, ""},
        TReceiveCase{"DataNotObject", Transport(R"({"MessageID":16,"MessageData":[1]})"), 0, ""},
        TReceiveCase{"RootArray", Transport(R"([16,{}])"), 0, ""},
        TReceiveCase{"NotJson", Transport("MessageID 16"), 0, ""},
        TReceiveCase{"NotBase64", "%%% not base64 %%%", 0, ""},
        TReceiveCase{"InvalidUtf8", Transport("{\"MessageID\":16,\"MessageData\":{\"x\":\"\xC3\"}}"), 0, ""},
        TReceiveCase{"ConnectorNumberWithoutHandler", Transport(R"({"MessageID":36,"MessageData":{}})"), 0, ""}),
    [](const testing::TestParamInfo<TReceiveCase>& info) { return info.param.Name; });

// "x" is no usable number, but the bridge object keeps the decoded text all the same.
TEST_F(ConnectorTest, KeepsTheDecodedTextOfTheLastMessage) {
    PostJson(R"({"MessageID":"x"})");
    EXPECT_EQ(connector->BridgeObject().GetObjectMessage(), R"({"MessageID":"x"})");
}

TEST_F(ConnectorTest, AMalformedPostDoesNotDisturbTheNext) {
    Fake().Post("ZylCorvane", "!!!");
    PostJson(R"({"MessageID":16,"MessageData":{}})");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].Id, 16);
}

TEST_F(ConnectorTest, PostsToOtherHandlerNamesReachNothing) {
    Fake().Post("ZylOther", Transport(R"({"MessageID":16,"MessageData":{}})"));
    EXPECT_TRUE(received.empty());
}

// Number 268 ends the application, and the window does not see the message.
TEST_F(ConnectorTest, TerminateEndsTheApplicationWithoutAnswer) {
    PostJson(R"({"MessageID":268,"MessageData":{}})");
    EXPECT_TRUE(platform.App().Terminated());
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(Fake().Scripts.empty());
}

// Handlers are plain functions; these fail in the two ways a handler can.
void FailsWithReason(bridge::TCorvaneConnector&, int, const json::Value&) { throw std::runtime_error("disk full"); }
// An int is not a std::exception and has no what(), so the report stops after "failed" and gives
// no reason.
void FailsWithoutReason(bridge::TCorvaneConnector&, int, const json::Value&) { throw 42; }

// The handlers are not removed afterwards; they use 37 and 38 and leave 36 free, as the
// ConnectorNumberWithoutHandler case needs.
TEST_F(ConnectorTest, AFailingHandlerIsReportedAndTheNextMessageIsStillHandled) {
    bridge::RegisterHandler(37, FailsWithReason);
    bridge::RegisterHandler(38, FailsWithoutReason);
    // Replaces the fixture's callback so that message 17 fails inside the window's own code, while
    // others are still recorded.
    connector->OnMessage = [this](bridge::TCorvaneConnector&, int id, const json::Value& data) {
        if (id == 17) throw std::logic_error("window gone");
        received.push_back({id, json::WriteAscii(data)});
    };
    struct TCase {
        int Id;
        const char* Report;
    };
    const TCase cases[] = {
        {37, "corvane: message 37 failed: disk full\n"},
        {38, "corvane: message 38 failed\n"},
        {17, "corvane: message 17 failed: window gone\n"},  // a window message
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Id);
        received.clear();
        // The whole of stderr is compared, so the failed message must give exactly one line and
        // the message 16 after it none.
        EXPECT_EQ(test::CapturedStderr([&] {
                      PostJson(R"({"MessageID":)" + std::to_string(c.Id) + R"(,"MessageData":{}})");
                      PostJson(R"({"MessageID":16,"MessageData":{"next":1}})");
                  }),
                  c.Report);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].Id, 16);
        EXPECT_EQ(received[0].Data, R"({"next":1})");
    }
}

// The text mixes characters of two, three and four UTF-8 bytes with quotes, a backslash and a
// closing tag. DecodeScript checks that the JSON is ASCII, and the parsed value must equal the
// text again.
TEST_F(ConnectorTest, SendsPureAsciiJsonThatCarriesEveryCharacter) {
    const std::string text = "caf\xC3\xA9 \xE8\xA1\xA8 \xF0\x9F\x98\x80 \"q\" \\ </script>";
    json::Value data = json::Value::MakeObject();
    data.add("Text", json::Value::String(text));
    connector->SendWebMessage(36, std::move(data));

    ASSERT_EQ(Fake().Scripts.size(), 1u);
    const json::Value message = DecodeScript(Fake().Scripts[0], "ReceiveMessageFromCorvane('");
    ASSERT_TRUE(message.isObject());
    ASSERT_EQ(message.members().size(), 2u);
    EXPECT_EQ(message.members()[0].name, "MessageID");
    EXPECT_EQ(message.members()[0].value.text(), "36");
    EXPECT_EQ(message.members()[1].name, "MessageData");
    EXPECT_EQ(message.members()[1].value.find("Text")->text(), text);
    // The prefix has 27 characters and the ending 3, so 30 come off the length. The four-byte
    // character U+1F600 lies above U+FFFF and is escaped as a pair: 0x1F600 - 0x10000 = 0xF600,
    // which splits into d83d and de00.
    const std::string ascii = json::DecodeBase64(Fake().Scripts[0].substr(27, Fake().Scripts[0].size() - 30));
    EXPECT_NE(ascii.find("\\u00e9"), std::string::npos) << ascii;
    EXPECT_NE(ascii.find("\\ud83d\\ude00"), std::string::npos) << ascii;
}

TEST_F(ConnectorTest, FrameworkProjectsCallTheModuleFunctionWithTheSameText) {
    connector->SendWebMessage(16, json::Value::MakeObject());
    // Without this the second script would stay queued and Scripts would hold only one.
    Fake().CompleteNext("");
    connector->SetIsTypescript(false);
    connector->SendWebMessage(16, json::Value::MakeObject());
    ASSERT_EQ(Fake().Scripts.size(), 2u);
    const std::string framework = "pas[\"TesLib.Corvane\"].CorvaneCommunication.ReceiveMessageFromCorvane('";
    DecodeScript(Fake().Scripts[1], framework);
    // Past their prefixes the two scripts must match to the last character: only the function
    // called depends on the mode.
    EXPECT_EQ(Fake().Scripts[0].substr(std::string("ReceiveMessageFromCorvane('").size()),
              Fake().Scripts[1].substr(framework.size()));
}

TEST_F(ConnectorTest, AnswersReachThePageInTheOrderSent) {
    for (int id : {11, 12}) connector->SendWebMessage(id, json::Value::MakeObject());
    ASSERT_EQ(Fake().Scripts.size(), 1u) << "the second waits for the first to complete";
    Fake().CompleteNext("");
    ASSERT_EQ(Fake().Scripts.size(), 2u);
    // Scripts keeps completed entries too, so message 11 is still at index 0 after the second one
    // arrives.
    EXPECT_EQ(DecodeScript(Fake().Scripts[0], "ReceiveMessageFromCorvane('").find("MessageID")->text(), "11");
    EXPECT_EQ(DecodeScript(Fake().Scripts[1], "ReceiveMessageFromCorvane('").find("MessageID")->text(), "12");
}

// Destroys the view before the connector, the reverse of the fixture's usual order, so the
// connector must drop its pointer when the view goes.
TEST_F(ConnectorTest, SendsNothingOnceTheWebViewIsGone) {
    browser.reset();
    EXPECT_EQ(connector->Browser(), nullptr);
    connector->SendWebMessage(16, json::Value::MakeObject());  // must not touch the destroyed view
    connector.reset();
}

// If the registration stayed, a page could still post to the bridge object after its connector is
// gone. The fake is reached through the platform, so it can be inspected after the reset.
TEST_F(ConnectorTest, UnregistersItsBridgeWhenDestroyed) {
    EXPECT_EQ(Fake().CustomBridge, "ZylCorvane");
    connector.reset();
    EXPECT_EQ(Fake().CustomBridge, "");
    EXPECT_EQ(Fake().CustomBridgeObject, nullptr);
}

}  // namespace
