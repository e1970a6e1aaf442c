// What the page gets back from its dialogs, and when.

#include "DialogFixture.h"

#include "bridge/Dispatch.h"
#include "bridge/Protocol.h"
#include "json/Parser.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace corvane::test {
namespace {

using Messages = std::vector<std::string>;

// One row: Result is what the fake dialog returns as the user's choice, Expected the answer's data
// as exact text. Name becomes part of the test's name, so it has to be unique within the table and
// made of letters, digits and underscores.
struct TFileAnswerCase {
    const char* Name;
    int MessageId;
    platform::TFileDialogResult Result;
    std::string Expected;  // MessageData
    // Found by GoogleTest through the argument type; failures then show the row's name instead of
    // a dump of its bytes.
    friend void PrintTo(const TFileAnswerCase& c, std::ostream* out) { *out << c.Name; }
};

class FileDialogAnswerTest : public DialogFixture, public testing::WithParamInterface<TFileAnswerCase> {};

TEST_P(FileDialogAnswerTest, AnswersWithTheChosenFiles) {
    // Has to be in place before Post, since the dialog runs while the request is being handled.
    dialogs->FileDialogAnswers.push_back(GetParam().Result);
    Post(GetParam().MessageId, R"({"GUID":"{42}","IsAsync":true})");
    // The request is asynchronous, so its answer is sent only on a later turn.
    NextTurn();

    EXPECT_EQ(Sent(), Messages{R"({"MessageID":)" + std::to_string(GetParam().MessageId) + R"(,"MessageData":)" +
                               GetParam().Expected + "}"});
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, FileDialogAnswerTest,
    testing::Values(
        TFileAnswerCase{"OneFile", bridge::NM_OPENDIALOG_OPEN, {true, {"/home/u/a.txt"}, "/home/u/a.txt"},
                        R"({"Files":["/home/u/a.txt"],"FileName":"/home/u/a.txt","Execute":true,"GUID":"{42}"})"},
        TFileAnswerCase{"SeveralFilesInTheDialogsOrder", bridge::NM_OPENDIALOG_OPEN,
                        {true, {"/d/b", "/d/a", "/d/\xC3\xA9"}, "/d/b"},
                        R"({"Files":["/d/b","/d/a","/d/\u00e9"],"FileName":"/d/b","Execute":true,"GUID":"{42}"})"},
        TFileAnswerCase{"Saved", bridge::NM_SAVEDIALOG_OPEN, {true, {"/d/new.txt"}, "/d/new.txt"},
                        R"({"Files":["/d/new.txt"],"FileName":"/d/new.txt","Execute":true,"GUID":"{42}"})"},
        TFileAnswerCase{"OpenCancelled", bridge::NM_OPENDIALOG_OPEN, {}, R"({"Execute":false,"GUID":"{42}"})"},
        TFileAnswerCase{"SaveCancelled", bridge::NM_SAVEDIALOG_OPEN, {}, R"({"Execute":false,"GUID":"{42}"})"}),
    [](const auto& info) { return std::string(info.param.Name); });

// One request and the way its answer should arrive. With AnsweredInSlot set, the test reads the
// slot and does not look at AnsweredBeforeReturn.
struct TTimingCase {
    const char* Name;
    int MessageId;
    std::string IsAsync;  // the member as written in the request, or empty
    bool AnsweredBeforeReturn;
    bool AnsweredInSlot;  // DialogMessage rather than a message
    friend void PrintTo(const TTimingCase& c, std::ostream* out) { *out << c.Name; }
};

class AnswerTimingTest : public DialogFixture, public testing::WithParamInterface<TTimingCase> {};

TEST_P(AnswerTimingTest, AnswersNowOrOnALaterTurn) {
    const TTimingCase& c = GetParam();
    // No result is prepared, so the fakes fall back to their own: a cancelled file dialog, and the
    // first button, 1000, for a message box.
    const std::string answer = c.MessageId == bridge::NM_MESSAGEBOX_OPEN
                                   ? R"({"GUID":"g","ModalResult":1000,"VerificationChecked":false})"
                                   : R"({"Execute":false,"GUID":"g"})";
    const Messages asMessage = {R"({"MessageID":)" + std::to_string(c.MessageId) + R"(,"MessageData":)" + answer +
                                "}"};

    // An empty IsAsync leaves the member out together with its comma, giving {"GUID":"g"}.
    Post(c.MessageId, R"({"GUID":"g")" + (c.IsAsync.empty() ? "" : "," + c.IsAsync) + "}");

    // The order of these reads is the test: list and slot are taken before the next turn, then the
    // list again after it. Sent() leaves its messages in place, so a message already there is
    // expected in both lists.
    const Messages afterReturn = Sent();
    const std::string slotAfterReturn = connector->BridgeObject().DialogMessage();
    NextTurn();
    const Messages afterNextTurn = Sent();

    if (c.AnsweredInSlot) {
        EXPECT_EQ(slotAfterReturn, answer);
        EXPECT_TRUE(afterNextTurn.empty()) << "a slot answer sends nothing";
    } else {
        EXPECT_EQ(afterReturn, c.AnsweredBeforeReturn ? asMessage : Messages{});
        // For MessageBoxAtOnce the message is there before the turn and must still be the only one
        // after it; a second, queued answer would make two.
        EXPECT_EQ(afterNextTurn, asMessage) << "answered exactly once";
        EXPECT_TRUE(connector->BridgeObject().DialogMessage().empty());
    }
}

// A missing IsAsync counts as true for both kinds of dialog. With false they part ways: a file
// dialog leaves its answer in the slot and sends nothing, while a message box sends its message
// before Post returns.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, AnswerTimingTest,
    testing::Values(
        TTimingCase{"OpenAsync", bridge::NM_OPENDIALOG_OPEN, R"("IsAsync":true)", false, false},
        TTimingCase{"OpenIntoTheSlot", bridge::NM_OPENDIALOG_OPEN, R"("IsAsync":false)", true, true},
        TTimingCase{"OpenWithoutIsAsyncIsQueued", bridge::NM_OPENDIALOG_OPEN, "", false, false},
        TTimingCase{"SaveAsync", bridge::NM_SAVEDIALOG_OPEN, R"("IsAsync":true)", false, false},
        TTimingCase{"SaveIntoTheSlot", bridge::NM_SAVEDIALOG_OPEN, R"("IsAsync":false)", true, true},
        TTimingCase{"MessageBoxAsync", bridge::NM_MESSAGEBOX_OPEN, R"("IsAsync":true)", false, false},
        TTimingCase{"MessageBoxWithoutIsAsyncIsQueued", bridge::NM_MESSAGEBOX_OPEN, "", false, false},
        TTimingCase{"MessageBoxAtOnce", bridge::NM_MESSAGEBOX_OPEN, R"("IsAsync":false)", true, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DialogFixture, SlotAnswerHoldsTheChosenFilesAsAsciiJson) {
    dialogs->FileDialogAnswers.push_back({true, {"/d/caf\xC3\xA9.txt"}, "/d/caf\xC3\xA9.txt"});
    Post(bridge::NM_SAVEDIALOG_OPEN, R"({"GUID":"s","IsAsync":false})");

    // No turn is run first, because a slot answer must be readable as soon as Post returns. The
    // path goes in as UTF-8 and comes out escaped.
    EXPECT_EQ(connector->BridgeObject().DialogMessage(),
              R"({"Files":["/d/caf\u00e9.txt"],"FileName":"/d/caf\u00e9.txt","Execute":true,"GUID":"s"})");
}

// One message box: the request's data, what the user does with the alert, and the data of the
// answer.
struct TMessageBoxAnswerCase {
    const char* Name;
    std::string Data;
    std::optional<platform::TAlertResult> Pressed;  // none: the fake presses the first button
    std::string Expected;                           // MessageData
    friend void PrintTo(const TMessageBoxAnswerCase& c, std::ostream* out) { *out << c.Name; }
};

class MessageBoxAnswerTest : public DialogFixture, public testing::WithParamInterface<TMessageBoxAnswerCase> {};

TEST_P(MessageBoxAnswerTest, AnswersThePressedButtonAndTheCheckBox) {
    if (GetParam().Pressed) dialogs->AlertAnswers.push_back(*GetParam().Pressed);
    Post(bridge::NM_MESSAGEBOX_OPEN, GetParam().Data);
    // None of the rows has IsAsync, so the answers are queued.
    NextTurn();

    // The number is written out, so a changed value of NM_MESSAGEBOX_OPEN fails here, whereas text
    // built from the constant would change along with it.
    EXPECT_EQ(Sent(), Messages{R"({"MessageID":35,"MessageData":)" + GetParam().Expected + "}"});
}

// Buttons count from 1000, so the third of three gives 1002. The check box state is taken from the
// closed alert, not from the request: asked for as ticked and then cleared, it answers false.
// Without VerificationText there is no check box, and the answer is false even though the fake
// reports true.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, MessageBoxAnswerTest,
    testing::Values(
        TMessageBoxAnswerCase{"NoButtonsAnswersTheDefaultButton", R"({"GUID":"m"})", std::nullopt,
                              R"({"GUID":"m","ModalResult":1000,"VerificationChecked":false})"},
        TMessageBoxAnswerCase{"ThirdOfThreeButtons", R"({"GUID":"m","Buttons":["Yes","No","Cancel"]})",
                              platform::TAlertResult{1002, false},
                              R"({"GUID":"m","ModalResult":1002,"VerificationChecked":false})"},
        TMessageBoxAnswerCase{"CheckBoxTickedWhenClosed", R"({"GUID":"m","VerificationText":"Remember"})",
                              platform::TAlertResult{1000, true},
                              R"({"GUID":"m","ModalResult":1000,"VerificationChecked":true})"},
        TMessageBoxAnswerCase{"CheckBoxClearedBeforeClosing",
                              R"({"GUID":"m","VerificationText":"Remember","VerificationChecked":true})",
                              platform::TAlertResult{1001, false},
                              R"({"GUID":"m","ModalResult":1001,"VerificationChecked":false})"},
        TMessageBoxAnswerCase{"NoCheckBoxAnswersFalse", R"({"GUID":"m","VerificationChecked":true})",
                              platform::TAlertResult{1000, true},
                              R"({"GUID":"m","ModalResult":1000,"VerificationChecked":false})"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Answers are owed to the page that asked; once its connector is gone they are dropped.
const TTimingCase AsyncOpen{"OpenAsync", bridge::NM_OPENDIALOG_OPEN, R"("IsAsync":true)", false, false};
// The tests below use only the message number and IsAsync of these rows, not the two flags on
// timing.
const TTimingCase AsyncMessageBox{"MessageBoxAsync", bridge::NM_MESSAGEBOX_OPEN, R"("IsAsync":true)", false, false};

class GoneBeforeNextTurnTest : public DialogFixture, public testing::WithParamInterface<TTimingCase> {};

TEST_P(GoneBeforeNextTurnTest, QueuedAnswerIsDropped) {
    // The comma is fixed here, so a row with an empty IsAsync would not give valid JSON.
    Post(GetParam().MessageId, R"({"GUID":"g",)" + GetParam().IsAsync + "}");
    // Falls between queueing the answer and the turn that would send it, so the queued work has to
    // notice that its connector is gone.
    connector.reset();
    NextTurn();

    EXPECT_TRUE(Sent().empty());
}

INSTANTIATE_TEST_SUITE_P(Dialogs, GoneBeforeNextTurnTest, testing::Values(AsyncOpen, AsyncMessageBox),
                         [](const auto& info) { return std::string(info.param.Name); });

// The connector disappears while the dialog is still up, before there is an answer to queue or
// store.
class GoneWhileOpenTest : public DialogFixture, public testing::WithParamInterface<TTimingCase> {};

TEST_P(GoneWhileOpenTest, NothingIsAnswered) {
    // Called directly: the connector is not on the call stack here, as it is when the page posts.
    const std::optional<json::Value> data = json::Parse(R"({"GUID":"g",)" + GetParam().IsAsync + "}");
    // Stops the test here, since data is dereferenced below.
    ASSERT_TRUE(data);
    dialogs->WhileOpen = [this] { connector.reset(); };
    // The handler is given a reference to a connector that is destroyed before the dialog returns.
    // It may not touch that connector afterwards without first learning whether it still exists.
    bridge::FindHandler(GetParam().MessageId)(*connector, GetParam().MessageId, *data);
    NextTurn();

    // Only the messages can be checked; the slot is reached through the connector, which no longer
    // exists.
    EXPECT_TRUE(Sent().empty());
}

// The two rows with IsAsync false belong only here: in the previous test they would already have
// been answered by the time Post returned.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, GoneWhileOpenTest,
    testing::Values(AsyncOpen, AsyncMessageBox,
                    TTimingCase{"OpenIntoTheSlot", bridge::NM_OPENDIALOG_OPEN, R"("IsAsync":false)", true, true},
                    TTimingCase{"MessageBoxAtOnce", bridge::NM_MESSAGEBOX_OPEN, R"("IsAsync":false)", true, false}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace corvane::test
