/*
 * Translates between the scripts and posts of a fake page and the JSON messages they carry.
 * Outgoing scripts are split into calls, stripped of their wrapper, decoded from Base64 and
 * parsed. Incoming messages are built as text, encoded and posted to the bridge.
 */
#include "fakes/SentMessages.h"

#include "bridge/Connector.h"
#include "json/Base64.h"
#include "json/Parser.h"
#include "json/Writer.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace corvane::fakes {

namespace {

// Gives nullopt when neither call form fits. For example, ReceiveMessageFromCorvane('e30='); loses
// its prefix and the three closing characters, and e30= decodes to the empty object {}.
std::optional<json::Value> DecodeScript(std::string_view script) {
    for (std::string_view prefix : {"ReceiveMessageFromCorvane('",
                                    "pas[\"TesLib.Corvane\"].CorvaneCommunication.ReceiveMessageFromCorvane('"}) {
        if (script.starts_with(prefix) && script.ends_with("');")) {
            script.remove_prefix(prefix.size());
            script.remove_suffix(3);
            return json::Parse(json::DecodeBase64(script));
        }
    }
    return std::nullopt;
}

// Calls that waited together come as one batch, each call in a try block.
std::vector<std::string_view> Calls(std::string_view script) {
    static constexpr std::string_view open = "try{", close = "\n}catch(e){}\n";
    // A script that does not open a batch counts as a single call. The returned views point into
    // the script's text, so it must stay alive and unchanged while they are used.
    if (!script.starts_with(open)) return {script};
    std::vector<std::string_view> calls;
    while (script.starts_with(open)) {
        const std::size_t end = script.find(close);
        // An unclosed block stops the loop with its text still in place, so the expectation below
        // reports it.
        if (end == std::string_view::npos) break;
        calls.push_back(script.substr(open.size(), end - open.size()));
        script.remove_prefix(end + close.size());
    }
    EXPECT_TRUE(script.empty()) << "not a batch of calls: " << script;
    return calls;
}

}  // namespace

std::vector<json::Value> SentMessages(const FakeWebBrowser& browser) {
    std::vector<json::Value> messages;
    for (const std::string& script : browser.Scripts) {
        for (std::string_view call : Calls(script)) {
            std::optional<json::Value> message = DecodeScript(call);
            // An expectation does not stop the loop: a script that is no message fails the test,
            // is left out, and the rest are still collected.
            EXPECT_TRUE(message) << "not a message call: " << call;
            if (message) messages.push_back(std::move(*message));
        }
    }
    return messages;
}

std::string MessageText(int messageId, const std::string& data) {
    // The data is inserted as it stands and must already be JSON, so a string needs its own
    // quotes. Id 7 with [1] gives {"MessageID":7,"MessageData":[1]}.
    return R"({"MessageID":)" + std::to_string(messageId) + R"(,"MessageData":)" + data + "}";
}

void PostMessage(FakeWebBrowser& page, int messageId, const std::string& data) {
    page.Post(bridge::BridgeName, json::EncodeBase64Line(MessageText(messageId, data)));
}

// Finishes pending evaluations before reading, since a completion may run further scripts that
// belong in the result. The count is checked again after each one, so those are completed too.
std::vector<std::string> SentMessageTexts(FakeWebBrowser& page) {
    while (page.PendingCount() > 0) page.CompleteNext("");
    std::vector<std::string> texts;
    for (const json::Value& message : SentMessages(page)) texts.push_back(json::WriteAscii(message));
    return texts;
}

}  // namespace corvane::fakes
