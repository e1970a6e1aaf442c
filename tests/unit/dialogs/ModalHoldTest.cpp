// Page messages that arrive while a modal dialog is open wait for it to close.

#include "DialogFixture.h"

#include "bridge/Protocol.h"
#include "platform/ModalHold.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace corvane;
using Messages = std::vector<std::string>;

namespace {

// A message box that is open while `WhileOpen` runs, as the user looks at it.
class OpenWhileDialogs : public fakes::FakeDialogs {
public:
    // The scope lives until this function returns, so it covers both the callback and the fake's
    // own answer. Whatever the callback posts therefore arrives while a dialog counts as open.
    platform::TAlertResult RunAlert(const platform::TAlertRequest& request, const platform::IWindow* parent) override {
        const platform::TModalDialogScope open;
        // Emptying the member before the call makes the callback run once, even if another box
        // opens during it or later.
        if (WhileOpen) std::exchange(WhileOpen, nullptr)();
        return FakeDialogs::RunAlert(request, parent);
    }

    std::function<void()> WhileOpen;
};

class ModalHoldTest : public test::PageFixture {
protected:
    ModalHoldTest() {
        // The raw pointer is taken before the move. After it the platform owns the object, and the
        // test keeps the pointer just to set the callback.
        auto owned = std::make_unique<OpenWhileDialogs>();
        dialogs = owned.get();
        platform.SetDialogs(std::move(owned));
    }

    // A turn may queue further work, so this repeats until nothing is pending instead of running a
    // fixed number of turns.
    void Settle() {
        while (platform.App().PendingWork() > 0) NextTurn();
    }

    // The page writes a file and reads it back without waiting in between.
    void PostWriteThenRead() {
        // The read can answer "x" only if the write ran first, so the answer itself proves the
        // order.
        Post(bridge::NM_STRINGLIST_SAVE, R"({"FileName":)" + test::Quote(PathOf("f")) + R"(,"Text":"x"})");
        Post(bridge::NM_STRINGLIST_LOAD,
             R"({"GUID":"r","FileName":)" + test::Quote(PathOf("f")) + R"(,"IsString":true,"IsAsync":true})");
    }

    const std::string boxAnswer =
        R"({"MessageID":35,"MessageData":{"GUID":"b","ModalResult":1000,"VerificationChecked":false}})";
    const std::string readAnswer = R"({"MessageID":36,"MessageData":{"Text":"x","GUID":"r"}})";
    OpenWhileDialogs* dialogs = nullptr;
};

TEST_F(ModalHoldTest, MessagesWaitForTheBoxAndThenRunInOrder) {
    // Both variables start with values the checks below reject, so the test also fails if the
    // callback never runs.
    bool writtenWhileOpen = true;
    Messages sentWhileOpen{"not looked at"};
    dialogs->WhileOpen = [&] {
        PostWriteThenRead();
        // This gives the two messages a turn in which they could run; the copies taken next show
        // that they did not.
        NextTurn();
        writtenWhileOpen = std::filesystem::exists(PathOf("f"));
        sentWhileOpen = Sent();
    };
    Post(bridge::NM_MESSAGEBOX_OPEN, R"({"GUID":"b","IsAsync":true})");
    Settle();

    EXPECT_FALSE(writtenWhileOpen);
    EXPECT_EQ(sentWhileOpen, Messages{});
    EXPECT_EQ(test::ReadBytes(PathOf("f")), "x");
    EXPECT_EQ(Sent(), (Messages{boxAnswer, readAnswer})) << "the box answers first";
}

TEST_F(ModalHoldTest, MessagesWaitUntilTheLastOfNestedDialogsCloses) {
    // The outer scope is on the heap so that the test can close it at a chosen point, after the
    // inner one has ended with its block.
    auto outer = std::make_unique<platform::TModalDialogScope>();
    {
        const platform::TModalDialogScope inner;
        PostWriteThenRead();
    }
    Settle();
    EXPECT_FALSE(std::filesystem::exists(PathOf("f")));

    // Arriving after the dialogs closed but before the kept ones ran, it still goes last.
    outer.reset();
    Post(bridge::NM_STRINGLIST_SAVE, R"({"FileName":)" + test::Quote(PathOf("f")) + R"(,"Text":"later"})");
    // Closing the last dialog does not run the kept messages on the spot, and neither does the new
    // arrival; they need a turn of the loop.
    EXPECT_FALSE(std::filesystem::exists(PathOf("f")));
    Settle();
    // The read still answers "x" although the file ends as "later", so it ran between the two
    // writes.
    EXPECT_EQ(Sent(), Messages{readAnswer});
    EXPECT_EQ(test::ReadBytes(PathOf("f")), "later");
}

TEST_F(ModalHoldTest, MessagesOfAClosedPageAreDropped) {
    {
        const platform::TModalDialogScope open;
        PostWriteThenRead();
        // The connector goes while its messages are still held, and the scope closes after it.
        // Closing must then find nothing left to run for that page.
        connector.reset();
    }
    Settle();
    EXPECT_FALSE(std::filesystem::exists(PathOf("f")));
}

}  // namespace
