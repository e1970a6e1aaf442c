// What the page's dialog requests ask the platform to show.

#include "DialogFixture.h"

#include "bridge/Protocol.h"

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace corvane::test {
namespace {

using platform::TOpenOptions;

// Builds the expected set from flag numbers, so Options({3}) has flag 3 on and the others off.
TOpenOptions Options(std::initializer_list<std::size_t> ordinals) {
    TOpenOptions options;
    for (std::size_t ordinal : ordinals) options.set(ordinal);
    return options;
}

// One line per request, so that a table row reads like the dialog it expects.
std::string Describe(const platform::TFileDialogRequest& request) {
    std::string options;
    // Goes through the flags in ascending order, so the text does not depend on the order in which
    // the page named them. ofAllowMultiSelect, ofForceShowHidden, ofNoChangeDir comes out as
    // 3,6,21.
    for (std::size_t ordinal = 0; ordinal < request.Options.size(); ++ordinal) {
        if (request.Options.test(ordinal)) options += (options.empty() ? "" : ",") + std::to_string(ordinal);
    }
    // Empty fields are written too, as in "title= file=", so a value that turns up where none was
    // asked for breaks the comparison.
    return std::string(request.Save ? "save" : "open") + " title=" + request.Title + " file=" + request.FileName +
           " ext=" + request.DefaultExt + " filter=" + request.Filter +
           " index=" + std::to_string(request.FilterIndex) + " options={" + options + "}";
}

// One file dialog request and the dialog it should bring up.
struct TFileDialogCase {
    const char* Name;
    int MessageId;
    std::string Data;
    std::string Expected;  // as Describe writes it; options 2,19 are ofHideReadOnly, ofEnableSizing
    friend void PrintTo(const TFileDialogCase& c, std::ostream* out) { *out << c.Name; }
};

class FileDialogRequestTest : public DialogFixture, public testing::WithParamInterface<TFileDialogCase> {};

TEST_P(FileDialogRequestTest, ShowsTheDialogAsAsked) {
    // No turn is needed: the dialog is shown while the request is handled, and only its answer
    // waits.
    Post(GetParam().MessageId, GetParam().Data);

    // Has to stop the test on a wrong count, because the next line reads element 0.
    ASSERT_EQ(dialogs->FileDialogs.size(), 1u);
    EXPECT_EQ(Describe(dialogs->FileDialogs[0]), GetParam().Expected);
}

// A missing FilterIndex becomes 1, but -1 is handed on as it is. Backslashes in FileName turn into
// slashes. Options replaces the default set only if it is an array, and an empty array clears it.
// A name that is not recognised, wrong case included, sets flag 0, so ofEnableSizing with an
// unknown name gives 0,19; elements that are not text set nothing. InitialDir is not part of what
// Describe writes, so its row shows only that the other fields stay unaffected.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, FileDialogRequestTest,
    testing::Values(
        TFileDialogCase{"OpenWithDefaults", bridge::NM_OPENDIALOG_OPEN, R"({"GUID":"g"})",
                        "open title= file= ext= filter= index=1 options={2,19}"},
        TFileDialogCase{"SaveWithDefaults", bridge::NM_SAVEDIALOG_OPEN, R"({"GUID":"g","InitialDir":"/ignored"})",
                        "save title= file= ext= filter= index=1 options={2,19}"},
        TFileDialogCase{"EveryField", bridge::NM_SAVEDIALOG_OPEN,
                        R"({"GUID":"g","Title":"Export","FileName":"C:\\Docs\\report.txt","DefaultExt":"txt",)"
                        R"("Filter":"Text|*.txt;*.text|All|*.*","FilterIndex":2,"IsAsync":true})",
                        "save title=Export file=C:/Docs/report.txt ext=txt filter=Text|*.txt;*.text|All|*.* index=2 "
                        "options={2,19}"},
        TFileDialogCase{"PageDefaultFilterIndexIsPassedOn", bridge::NM_OPENDIALOG_OPEN,
                        R"({"GUID":"g","FilterIndex":-1})", "open title= file= ext= filter= index=-1 options={2,19}"},
        TFileDialogCase{"EmptyOptionsClearTheDefaults", bridge::NM_OPENDIALOG_OPEN, R"({"GUID":"g","Options":[]})",
                        "open title= file= ext= filter= index=1 options={}"},
        TFileDialogCase{"NamedOptionsReplaceTheDefaults", bridge::NM_OPENDIALOG_OPEN,
                        R"({"GUID":"g","Options":["ofAllowMultiSelect","ofForceShowHidden","ofNoChangeDir"]})",
                        "open title= file= ext= filter= index=1 options={3,6,21}"},
        TFileDialogCase{"NameInOtherCaseIsReadOnly", bridge::NM_OPENDIALOG_OPEN,
                        R"({"GUID":"g","Options":["ofallowmultiselect"]})",
                        "open title= file= ext= filter= index=1 options={0}"},
        TFileDialogCase{"UnknownNameIsReadOnly", bridge::NM_OPENDIALOG_OPEN,
                        R"({"GUID":"g","Options":["ofEnableSizing","ofSomethingElse"]})",
                        "open title= file= ext= filter= index=1 options={0,19}"},
        TFileDialogCase{"ElementsThatAreNoTextAreSkipped", bridge::NM_OPENDIALOG_OPEN,
                        R"({"GUID":"g","Options":[{"a":1},["ofNoChangeDir"],"ofOverwritePrompt"]})",
                        "open title= file= ext= filter= index=1 options={1}"},
        TFileDialogCase{"OptionsThatAreNoArrayKeepTheDefaults", bridge::NM_OPENDIALOG_OPEN,
                        R"({"GUID":"g","Options":"ofReadOnly"})",
                        "open title= file= ext= filter= index=1 options={2,19}"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Catches a misspelt or misplaced name: each one alone sets its own ordinal.
TEST_F(DialogFixture, EveryOptionNameSetsItsOwnFlag) {
    // A name's place in this list is its flag number, so the order matters as much as the
    // spelling. A name the bridge does not know would come out as flag 0 and not match its place.
    const std::vector<std::string> names = {
        "ofReadOnly",         "ofOverwritePrompt",  "ofHideReadOnly",        "ofNoChangeDir",
        "ofShowHelp",         "ofNoValidate",       "ofAllowMultiSelect",    "ofExtensionDifferent",
        "ofPathMustExist",    "ofFileMustExist",    "ofCreatePrompt",        "ofShareAware",
        "ofNoReadOnlyReturn", "ofNoTestFileCreate", "ofNoNetworkButton",     "ofNoLongNames",
        "ofOldStyleDialog",   "ofNoDereferenceLinks", "ofEnableIncludeNotify", "ofEnableSizing",
        "ofDontAddToRecent",  "ofForceShowHidden"};
    for (std::size_t ordinal = 0; ordinal < names.size(); ++ordinal) {
        // Each name gets a request of its own, and the fake keeps the requests in order, so
        // request n belongs to names[n].
        Post(bridge::NM_OPENDIALOG_OPEN, R"({"GUID":"g","Options":[")" + names[ordinal] + R"("]})");
    }
    ASSERT_EQ(dialogs->FileDialogs.size(), names.size());
    for (std::size_t ordinal = 0; ordinal < names.size(); ++ordinal) {
        EXPECT_EQ(dialogs->FileDialogs[ordinal].Options, Options({ordinal})) << names[ordinal];
    }
}

// The same idea for alerts: one line holding everything the table compares.
std::string Describe(const platform::TAlertRequest& request) {
    // Indexed by the numeric value of the style without a range check, so the words must stay in
    // the order of the enum, and a new style needs a word here.
    static const char* const styles[] = {"default", "warning", "informational", "critical"};
    std::string buttons;
    for (const std::string& button : request.Buttons) buttons += (buttons.empty() ? "" : ",") + button;
    // Tells three states apart: no check box, one that is clear and one that is ticked. The quotes
    // keep a check box with an empty caption, '' off, distinct from none.
    const std::string checkBox = !request.ShowsSuppressionButton ? "none"
                                 : "'" + request.SuppressionTitle + "' " + (request.SuppressionChecked ? "on" : "off");
    return std::string(styles[static_cast<int>(request.Style)]) + " title=" + request.MessageText +
           " text=" + request.InformativeText + " check=" + checkBox + " buttons=[" + buttons + "]";
}

// One message box request; the message number is the same for the whole table, so it is not a
// column.
struct TMessageBoxCase {
    const char* Name;
    std::string Data;
    std::string Expected;  // as Describe writes it
    friend void PrintTo(const TMessageBoxCase& c, std::ostream* out) { *out << c.Name; }
};

class MessageBoxRequestTest : public DialogFixture, public testing::WithParamInterface<TMessageBoxCase> {};

TEST_P(MessageBoxRequestTest, ShowsTheAlertAsAsked) {
    Post(bridge::NM_MESSAGEBOX_OPEN, GetParam().Data);

    // Guards the read of element 0 below.
    ASSERT_EQ(dialogs->Alerts.size(), 1u);
    EXPECT_EQ(Describe(dialogs->Alerts[0]), GetParam().Expected);
}

// The presence of VerificationText, even empty, is what brings up the check box;
// VerificationChecked only sets its first state and does nothing alone. DialogType is matched
// exactly, so "error" is critical while "Error" and "none" keep the default, and info and question
// share one style. Of the five elements in Buttons the object and the array are skipped, which
// leaves three in their order. Without Buttons the list stays empty, and no caption is made up for
// it.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, MessageBoxRequestTest,
    testing::Values(
        TMessageBoxCase{"Plain", R"({"GUID":"g"})", "default title= text= check=none buttons=[]"},
        TMessageBoxCase{"TitleIsTheHeadlineTextTheBody", R"({"GUID":"g","Title":"Saved","Text":"All done."})",
                        "default title=Saved text=All done. check=none buttons=[]"},
        TMessageBoxCase{"EmptyVerificationTextShowsTheCheckBox", R"({"GUID":"g","VerificationText":""})",
                        "default title= text= check='' off buttons=[]"},
        TMessageBoxCase{"VerificationCheckedTicksIt",
                        R"({"GUID":"g","VerificationText":"Do not ask again","VerificationChecked":true})",
                        "default title= text= check='Do not ask again' on buttons=[]"},
        TMessageBoxCase{"VerificationCheckedFalseLeavesItClear",
                        R"({"GUID":"g","VerificationText":"x","VerificationChecked":false})",
                        "default title= text= check='x' off buttons=[]"},
        TMessageBoxCase{"VerificationCheckedAloneShowsNoCheckBox", R"({"GUID":"g","VerificationChecked":true})",
                        "default title= text= check=none buttons=[]"},
        TMessageBoxCase{"Info", R"({"GUID":"g","DialogType":"info"})",
                        "informational title= text= check=none buttons=[]"},
        TMessageBoxCase{"Question", R"({"GUID":"g","DialogType":"question"})",
                        "informational title= text= check=none buttons=[]"},
        TMessageBoxCase{"Error", R"({"GUID":"g","DialogType":"error"})", "critical title= text= check=none buttons=[]"},
        TMessageBoxCase{"Warn", R"({"GUID":"g","DialogType":"warn"})", "warning title= text= check=none buttons=[]"},
        TMessageBoxCase{"CapitalisedErrorKeepsTheDefault", R"({"GUID":"g","DialogType":"Error"})",
                        "default title= text= check=none buttons=[]"},
        TMessageBoxCase{"PageDefaultNoneKeepsTheDefault", R"({"GUID":"g","DialogType":"none"})",
                        "default title= text= check=none buttons=[]"},
        TMessageBoxCase{"ButtonsInOrderSkippingNonText",
                        R"({"GUID":"g","Buttons":["Save",{"x":1},"Don't Save",["y"],"Cancel"]})",
                        "default title= text= check=none buttons=[Save,Don't Save,Cancel]"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DialogFixture, ErrorDialogIsACriticalAlertWithOneButton) {
    Post(bridge::NM_ERRORDLG, R"({"Title":"Import failed","Content":"The file is damaged."})");

    ASSERT_EQ(dialogs->Alerts.size(), 1u);
    EXPECT_EQ(Describe(dialogs->Alerts[0]),
              "critical title=Import failed text=The file is damaged. check=none buttons=[]");
    // The error dialog has no GUID and is owed no answer. The turn is run first so that a queued
    // one would be seen.
    NextTurn();
    EXPECT_TRUE(Sent().empty());
}

// Sends one request of each of the four kinds. File dialogs and alerts note their parent in the
// same list.
TEST_F(DialogFixture, EveryDialogIsShownOverThePagesWindow) {
    Post(bridge::NM_OPENDIALOG_OPEN, R"({"GUID":"g"})");
    Post(bridge::NM_SAVEDIALOG_OPEN, R"({"GUID":"g"})");
    Post(bridge::NM_ERRORDLG, R"({"Title":"t","Content":"c"})");
    Post(bridge::NM_MESSAGEBOX_OPEN, R"({"GUID":"g"})");

    // Comparing with four copies of the window checks the number of dialogs as well as their
    // parent, so a dialog that was never shown fails here too.
    EXPECT_EQ(dialogs->Parents, std::vector<const platform::IWindow*>(4, window.get()));
}

// One request that must have no effect at all.
struct TIgnoredCase {
    const char* Name;
    int MessageId;
    std::string Data;
    friend void PrintTo(const TIgnoredCase& c, std::ostream* out) { *out << c.Name; }
};

class IgnoredRequestTest : public DialogFixture, public testing::WithParamInterface<TIgnoredCase> {};

TEST_P(IgnoredRequestTest, ShowsAndAnswersNothing) {
    Post(GetParam().MessageId, GetParam().Data);
    // Gives a queued answer the chance to arrive; without this turn the check of Sent() would pass
    // too early.
    NextTurn();

    EXPECT_TRUE(dialogs->FileDialogs.empty());
    EXPECT_TRUE(dialogs->Alerts.empty());
    EXPECT_TRUE(Sent().empty());
    // Needed besides Sent(), because a file dialog with IsAsync false answers here and sends no
    // message.
    EXPECT_TRUE(connector->BridgeObject().DialogMessage().empty());
}

// File dialogs and message boxes need a GUID that is a text and not empty; an object in its place
// is treated like a missing one. The error dialog needs both Title and Content instead. The rows
// mix both values of IsAsync, so neither way of answering can let a reply through.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, IgnoredRequestTest,
    testing::Values(TIgnoredCase{"OpenWithoutGuid", bridge::NM_OPENDIALOG_OPEN, R"({"IsAsync":false})"},
                    TIgnoredCase{"SaveWithEmptyGuid", bridge::NM_SAVEDIALOG_OPEN, R"({"GUID":"","IsAsync":false})"},
                    TIgnoredCase{"SaveWithObjectGuid", bridge::NM_SAVEDIALOG_OPEN, R"({"GUID":{},"IsAsync":true})"},
                    TIgnoredCase{"MessageBoxWithoutGuid", bridge::NM_MESSAGEBOX_OPEN, R"({"IsAsync":false})"},
                    TIgnoredCase{"MessageBoxWithEmptyGuid", bridge::NM_MESSAGEBOX_OPEN, R"({"GUID":""})"},
                    TIgnoredCase{"ErrorWithoutTitle", bridge::NM_ERRORDLG, R"({"Content":"c"})"},
                    TIgnoredCase{"ErrorWithoutContent", bridge::NM_ERRORDLG, R"({"Title":"t"})"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace corvane::test
