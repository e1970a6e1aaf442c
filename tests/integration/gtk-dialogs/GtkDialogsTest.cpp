/*
 * Opens real GTK alerts and file choosers, answers them as a user would and checks the results.
 * RunAlert and RunFileDialog return only after the dialog has ended, so a test first hands its
 * moves to Play, which keeps them in a repeating callback. While the dialog waits, that callback
 * looks for it among the toplevel windows and plays the next move on it. Once the call returns,
 * the test compares the result with what the moves did or saw. The file chooser tests add a
 * temporary folder and moves that wait until the chooser has read it.
 */
#include "support/gtk/GtkTestSupport.h"

#include "platform/gtk/GtkDialogs.h"
#include "platform/gtk/GtkWindow.h"

#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace corvane::test {
namespace {

using platform::TAlertRequest;
using platform::TAlertStyle;
using platform::TFileDialogRequest;

// One move of the user: done on the shown dialog of `Type`; `Act` answers
// false to be called again on a later turn.
struct TStep {
    // Matched with an instance check, so a derived type fits too. Naming the type lets a script
    // tell the question about replacing a file from the chooser that is still open behind it.
    GType Type;
    std::function<bool(GtkWindow*)> Act;
};

// For a move that has nothing to wait for: it always answers true, so it is played exactly once.
TStep Do(GType type, std::function<void(GtkWindow*)> act) {
    return {type, [act = std::move(act)](GtkWindow* window) {
                act(window);
                return true;
            }};
}

// Sends the response code directly, without a button being pressed. What keys or the window's
// close button lead to is tested with Press and CloseWindow instead.
TStep Respond(GType type, gint response) {
    return Do(type, [response](GtkWindow* dialog) { gtk_dialog_response(GTK_DIALOG(dialog), response); });
}

TStep Press(GType type, guint keyval) {
    return Do(type, [keyval](GtkWindow* dialog) { PressKey(dialog, keyval); });
}

// Plays the steps in order, each once its dialog is on screen. The flag
// turns true when all have been played.
std::shared_ptr<const bool> Play(std::vector<TStep> steps) {
    // Shared between the caller and the callback, because the callback goes on running after Play
    // has returned. A caller that keeps the flag can check afterwards that no move was left over.
    auto done = std::make_shared<bool>(false);
    // The position in the list lives inside the mutable lambda and so carries over from turn to
    // turn; one turn plays at most one step. The list needs at least one step, because steps[next]
    // is read before next is compared with the size.
    RepeatUntil([steps = std::move(steps), next = std::size_t{0}, done]() mutable {
        GtkWindow* dialog = FindToplevel([&](GtkWindow* window) {
            // A dialog can exist before it is on screen, so being mapped is asked for as well as
            // the type.
            return G_TYPE_CHECK_INSTANCE_TYPE(window, steps[next].Type) && gtk_widget_get_mapped(GTK_WIDGET(window));
        });
        if (dialog && steps[next].Act(dialog)) ++next;
        *done = next == steps.size();
        // True ends the repetition, so steps is not indexed again once next has reached its size.
        return *done;
    });
    return done;
}

class GtkDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so dialogs and parent stay null. GoogleTest then leaves
        // out the test body but still calls TearDown.
        if (!StartGtkApplication()) GTEST_SKIP() << "needs a display (DISPLAY is not set)";
        dialogs = platform::gtk::CreateGtkDialogs();
        parent = std::make_unique<platform::gtk::TGtkWindow>();
        parent->Show();
    }

    std::unique_ptr<platform::IDialogs> dialogs;
    std::unique_ptr<platform::gtk::TGtkWindow> parent;
};

// ---- Message dialogs ----

const GType Alert = GTK_TYPE_MESSAGE_DIALOG;

// One row of the button tests. Response codes count up from 1000 in the order of the buttons, so
// Yes, No, Cancel answer 1000, 1001 and 1002.
struct TButtonCase {
    const char* Name;
    std::vector<std::string> Buttons;
    std::vector<TStep> User;
    int Expected;
    // GoogleTest finds this by argument-dependent lookup and uses it to print the parameter;
    // otherwise it would print the raw bytes of the struct.
    friend void PrintTo(const TButtonCase& c, std::ostream* out) { *out << c.Name; }
};

class GtkAlertButtonTest : public GtkDialogsTest, public testing::WithParamInterface<TButtonCase> {};

TEST_P(GtkAlertButtonTest, AnswersThePressedButtonsCode) {
    TAlertRequest request;
    request.Buttons = GetParam().Buttons;
    // Has to come before RunAlert, which keeps control until the dialog has been answered.
    const auto played = Play(GetParam().User);

    EXPECT_EQ(dialogs->RunAlert(request, parent.get()).ResponseCode, GetParam().Expected);
    // The code alone could be right for the wrong reason. If Escape ended a dialog with several
    // buttons, the Respond step after it would stay unplayed and the flag false.
    EXPECT_TRUE(*played);
}

const std::vector<std::string> Three = {"Yes", "No", "Cancel"};

// On "event", which comes before "delete-event" and its handlers that may stop it.
gboolean CountDelete(GtkWidget*, GdkEvent* event, gpointer count) {
    // The signal carries other kinds of events too, so only deletes are counted. The FALSE below
    // lets the event go on to its usual handlers.
    if (event->type == GDK_DELETE) ++*static_cast<int*>(count);
    return FALSE;
}

// gtk_window_close only queues the delete; a later step answering before it
// lands would have its answer overwritten by the close.
void CloseWindow(GtkWindow* dialog) {
    // A local can serve as the counter because the handler is disconnected before this function
    // returns.
    int deletes = 0;
    const gulong counter = g_signal_connect(dialog, "event", G_CALLBACK(CountDelete), &deletes);
    gtk_window_close(dialog);
    // Runs the main loop from inside the step until the queued delete has arrived, so that the
    // next step cannot overtake it.
    SpinUntil([&] { return deletes > 0; });
    g_signal_handler_disconnect(dialog, counter);
}

// With no captions the alert still shows one button, which answers 1000. Escape and closing depend
// on the number of buttons: a single one is answered by them, while among three they do nothing
// and the dialog waits for the next step. The lambda at the end makes each Name part of a test
// name, so names must be unique and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, GtkAlertButtonTest,
    testing::Values(
        TButtonCase{"NoButtonsShowsOneAnswering1000", {}, {Respond(Alert, 1000)}, 1000},
        TButtonCase{"ThirdOfThree", Three, {Respond(Alert, 1002)}, 1002},
        TButtonCase{"ReturnPressesTheFirst", Three, {Press(Alert, GDK_KEY_Return)}, 1000},
        TButtonCase{"EscapeAnswersTheOnlyButton", {"Close"}, {Press(Alert, GDK_KEY_Escape)}, 1000},
        TButtonCase{"ClosingAnswersTheOnlyButton", {}, {Do(Alert, CloseWindow)}, 1000},
        // Had either ended the dialog, the answer would be the last button's.
        TButtonCase{"EscapeIsNoChoiceAmongSeveral", Three, {Press(Alert, GDK_KEY_Escape), Respond(Alert, 1000)},
                    1000},
        TButtonCase{"ClosingIsNoChoiceAmongSeveral", Three, {Do(Alert, CloseWindow), Respond(Alert, 1001)}, 1001}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(GtkDialogsTest, AlertShowsTheTextsAndButtonsAsWrittenOverItsParent) {
    TAlertRequest request;
    request.MessageText = "Delete draft_1?";
    request.InformativeText = "It cannot be restored.";
    // GTK can read an underscore in a caption as the mark of a shortcut letter and hide it; this
    // one has to be shown as written.
    request.Buttons = {"_Delete", "Keep"};
    // The flags start at the opposite of what is expected, so a dialog that was never looked at
    // fails the checks.
    struct {
        std::string Text, Secondary;
        std::vector<std::string> Buttons;
        bool Modal = false;
        GtkWindow* TransientFor = nullptr;
        bool CheckBox = true;
    } seen;
    // Writes to locals of the test by reference, which works because RunAlert does not return
    // until this step has answered the dialog. The widgets are read here, while the dialog is
    // still open.
    Play({Do(Alert, [&](GtkWindow* window) {
        gchar* text = nullptr;
        gchar* secondary = nullptr;
        // g_object_get returns copies of string properties, which the caller must free and which
        // may be null.
        g_object_get(window, "text", &text, "secondary-text", &secondary, nullptr);
        seen.Text = text ? text : "";
        seen.Secondary = secondary ? secondary : "";
        g_free(text);
        g_free(secondary);
        for (int response : {1000, 1001}) {
            GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(window), response);
            // A missing button adds an empty caption and so fails the comparison later, rather
            // than stopping the step before it has answered the dialog.
            seen.Buttons.push_back(button ? LabelTexts(button).at(0) : "");
        }
        seen.Modal = gtk_window_get_modal(window);
        seen.TransientFor = gtk_window_get_transient_for(window);
        seen.CheckBox = FindWidget(GTK_WIDGET(window), GTK_TYPE_CHECK_BUTTON) != nullptr;
        // 1001 is the second button, Keep.
        gtk_dialog_response(GTK_DIALOG(window), 1001);
    })});

    const platform::TAlertResult result = dialogs->RunAlert(request, parent.get());

    EXPECT_EQ(result.ResponseCode, 1001);
    EXPECT_FALSE(result.SuppressionChecked);
    EXPECT_EQ(seen.Text, "Delete draft_1?");
    EXPECT_EQ(seen.Secondary, "It cannot be restored.");
    EXPECT_EQ(seen.Buttons, (std::vector<std::string>{"_Delete", "Keep"}));
    EXPECT_TRUE(seen.Modal);
    EXPECT_EQ(seen.TransientFor, parent->NativeWindow());
    EXPECT_FALSE(seen.CheckBox);
}

TEST_F(GtkDialogsTest, AlertStyleSetsTheMessageType) {
    const std::vector<std::pair<TAlertStyle, GtkMessageType>> cases = {
        {TAlertStyle::Default, GTK_MESSAGE_OTHER},
        {TAlertStyle::Warning, GTK_MESSAGE_WARNING},
        {TAlertStyle::Informational, GTK_MESSAGE_INFO},
        {TAlertStyle::Critical, GTK_MESSAGE_ERROR},
    };
    for (const auto& [style, expected] : cases) {
        TAlertRequest request;
        request.Style = style;
        // A type that none of the cases expects, so a value that was never read cannot pass for a
        // right one.
        GtkMessageType seen = GTK_MESSAGE_QUESTION;
        Play({Do(Alert, [&](GtkWindow* window) {
            g_object_get(window, "message-type", &seen, nullptr);
            // The request has no captions, so the single default button is there to be answered
            // with 1000.
            gtk_dialog_response(GTK_DIALOG(window), 1000);
        })});
        dialogs->RunAlert(request, parent.get());
        EXPECT_EQ(seen, expected) << static_cast<int>(style);
    }
}

// Expected is true when exactly one of InitiallyChecked and Toggle is: a box that starts ticked
// and is clicked once ends up clear.
struct TCheckBoxCase {
    const char* Name;
    bool InitiallyChecked;
    bool Toggle;
    bool Expected;
    friend void PrintTo(const TCheckBoxCase& c, std::ostream* out) { *out << c.Name; }
};

class GtkAlertCheckBoxTest : public GtkDialogsTest, public testing::WithParamInterface<TCheckBoxCase> {};

TEST_P(GtkAlertCheckBoxTest, AnswersItsStateWhenTheDialogCloses) {
    TAlertRequest request;
    request.ShowsSuppressionButton = true;
    request.SuppressionTitle = "Do not ask again";
    request.SuppressionChecked = GetParam().InitiallyChecked;
    request.Buttons = {"OK", "Cancel"};
    std::vector<std::string> captions;
    Play({Do(Alert, [&](GtkWindow* window) {
        GtkWidget* checkBox = FindWidget(GTK_WIDGET(window), GTK_TYPE_CHECK_BUTTON);
        ASSERT_NE(checkBox, nullptr);
        captions = LabelTexts(checkBox);
        if (GetParam().Toggle) gtk_button_clicked(GTK_BUTTON(checkBox));
        // Closes with Cancel, so the state of the box has to be reported even when the first
        // button is not the one chosen.
        gtk_dialog_response(GTK_DIALOG(window), 1001);
    })});

    const platform::TAlertResult result = dialogs->RunAlert(request, parent.get());

    EXPECT_EQ(result.ResponseCode, 1001);
    EXPECT_EQ(result.SuppressionChecked, GetParam().Expected);
    EXPECT_EQ(captions, std::vector<std::string>{"Do not ask again"});
}

INSTANTIATE_TEST_SUITE_P(Dialogs, GtkAlertCheckBoxTest,
                         testing::Values(TCheckBoxCase{"Ticked", false, true, true},
                                         TCheckBoxCase{"LeftTicked", true, false, true},
                                         TCheckBoxCase{"Cleared", true, true, false},
                                         TCheckBoxCase{"LeftClear", false, false, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- File choosers ----

const GType Chooser = GTK_TYPE_FILE_CHOOSER_DIALOG;

class GtkFileChooserTest : public GtkDialogsTest {
protected:
    void SetUp() override {
        GtkDialogsTest::SetUp();
        // A skip in the base class returns only from its own SetUp, so it has to be asked for
        // here; otherwise a folder would be made for a test that does not run.
        if (IsSkipped()) return;
        // The clock count gives each test a folder name of its own, so files left by one test do
        // not turn up in the chooser of another.
        folder = std::filesystem::temp_directory_path() /
                 ("corvane-dialogs-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(folder);
    }

    void TearDown() override {
        // Also called after a skip, when folder is still empty and there is nothing to remove.
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }

    // Returns the full path, the form in which the dialogs give their results. The temporary
    // stream is destroyed at the end of its statement, which closes the file.
    std::string MakeFile(const std::string& name) {
        const std::filesystem::path path = folder / name;
        std::ofstream(path) << "x";
        return path.string();
    }

    std::filesystem::path folder;
};

// Accepts once the save chooser shows `name` in `folder`; it reads its folder
// first and takes no answer before.
TStep AcceptWhenShowing(std::filesystem::path folder, std::string name) {
    return {Chooser, [folder = std::move(folder), name = std::move(name)](GtkWindow* window) {
                GtkFileChooser* chooser = GTK_FILE_CHOOSER(window);
                // Both strings belong to the caller, hence g_autofree, and either can be null
                // while the chooser is not ready. Answering false makes Play call again on a later
                // turn.
                g_autofree gchar* current = gtk_file_chooser_get_current_folder(chooser);
                g_autofree gchar* shown = gtk_file_chooser_get_current_name(chooser);
                if (!current || !shown || folder != current || name != shown) return false;
                gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_ACCEPT);
                return true;
            }};
}

// Types `name` into the save chooser once it has read `folder` and accepts at
// once. GTK may already have completed the proposed name to a file there.
TStep TypeAndAccept(std::filesystem::path folder, std::string name) {
    return {Chooser, [folder = std::move(folder), name = std::move(name)](GtkWindow* window) {
                GtkFileChooser* chooser = GTK_FILE_CHOOSER(window);
                g_autofree gchar* current = gtk_file_chooser_get_current_folder(chooser);
                if (!current || folder != current) return false;
                // Replaces whatever the entry holds by now, so unlike AcceptWhenShowing this step
                // does not check the proposed name first.
                gtk_file_chooser_set_current_name(chooser, name.c_str());
                gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_ACCEPT);
                return true;
            }};
}

// Selecting a file takes effect once the chooser has read its folder.
TStep ChooseAndAccept(std::string file) {
    return {Chooser, [file = std::move(file)](GtkWindow* window) {
                GtkFileChooser* chooser = GTK_FILE_CHOOSER(window);
                // Needs more than one turn unless the file is already selected: one turn asks for
                // the selection, a later one finds it made and accepts. Until then the request is
                // repeated on each turn.
                g_autofree gchar* selected = gtk_file_chooser_get_filename(chooser);
                if (!selected || file != selected) {
                    gtk_file_chooser_set_filename(chooser, file.c_str());
                    return false;
                }
                gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_ACCEPT);
                return true;
            }};
}

TEST_F(GtkFileChooserTest, OpenAnswersTheSelectedFile) {
    // A second file in the folder, so that the answer depends on which one was selected.
    MakeFile("a.txt");
    const std::string chosen = MakeFile("b.txt");
    TFileDialogRequest request;
    Play({ChooseAndAccept(chosen)});

    const platform::TFileDialogResult result = dialogs->RunFileDialog(request, parent.get());

    EXPECT_TRUE(result.Confirmed);
    // A single choice is reported twice, as the only entry of Files and as FileName.
    EXPECT_EQ(result.Files, std::vector<std::string>{chosen});
    EXPECT_EQ(result.FileName, chosen);
}

TEST_F(GtkFileChooserTest, OpenIsSetUpAsAsked) {
    TFileDialogRequest request;
    request.Title = "Pick a note";
    request.FileName = MakeFile("b.txt");
    // Captions and patterns alternate, separated by bars; the patterns of one filter are separated
    // by semicolons. FilterIndex counts from 1, so 2 means All files.
    request.Filter = "Notes|*.txt; *.md|All files|*.*";
    request.FilterIndex = 2;
    request.Options.set(6).set(21);  // ofAllowMultiSelect, ofForceShowHidden
    struct {
        std::string Title;
        bool Multiple = false, Hidden = false, Modal = false;
        GtkWindow* TransientFor = nullptr;
        std::vector<std::string> Filters;
        std::string Current;
        bool NotesTakeMarkdown = false, AllTakeNamesWithoutDot = false;
    } seen;
    Play({Do(Chooser, [&](GtkWindow* window) {
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(window);
        seen.Title = gtk_window_get_title(window);
        seen.Multiple = gtk_file_chooser_get_select_multiple(chooser);
        seen.Hidden = gtk_file_chooser_get_show_hidden(chooser);
        seen.Modal = gtk_window_get_modal(window);
        seen.TransientFor = gtk_window_get_transient_for(window);
        // The caller owns the list but not the filters in it, so only the list cells are freed.
        g_autoptr(GSList) filters = gtk_file_chooser_list_filters(chooser);
        for (GSList* item = filters; item; item = item->next) {
            seen.Filters.push_back(gtk_file_filter_get_name(GTK_FILE_FILTER(item->data)));
        }
        if (GtkFileFilter* current = gtk_file_chooser_get_filter(chooser)) seen.Current = gtk_file_filter_get_name(current);
        // Tries a filter on a bare name with no file behind it. The contains field tells GTK which
        // members of info are filled in, here just the display name.
        const auto accepts = [](gpointer filter, const char* name) {
            GtkFileFilterInfo info{};
            info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
            info.display_name = name;
            return gtk_file_filter_filter(GTK_FILE_FILTER(filter), &info) != FALSE;
        };
        // The name matches the second Notes pattern, which is written after a space; the space
        // must not become part of the pattern.
        seen.NotesTakeMarkdown = filters && accepts(filters->data, "readme.md");
        // Taken literally, *.* would ask for a dot, yet README has to get through as well.
        seen.AllTakeNamesWithoutDot = filters && filters->next && accepts(filters->next->data, "README");
        gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
    })});

    const platform::TFileDialogResult result = dialogs->RunFileDialog(request, parent.get());

    EXPECT_FALSE(result.Confirmed);
    // A proposed file name must not show up as a result when the dialog is cancelled.
    EXPECT_TRUE(result.Files.empty());
    EXPECT_EQ(seen.Title, "Pick a note");
    EXPECT_TRUE(seen.Multiple);
    EXPECT_TRUE(seen.Hidden);
    EXPECT_TRUE(seen.Modal);
    EXPECT_EQ(seen.TransientFor, parent->NativeWindow());
    EXPECT_EQ(seen.Filters, (std::vector<std::string>{"Notes", "All files"}));
    EXPECT_EQ(seen.Current, "All files");
    EXPECT_TRUE(seen.NotesTakeMarkdown);
    EXPECT_TRUE(seen.AllTakeNamesWithoutDot);
}

TEST_F(GtkFileChooserTest, SaveProposesTheNameInItsFolderAndAddsTheDefaultExtension) {
    TFileDialogRequest request;
    request.Save = true;
    // The path serves two ends: its folder is the one the chooser opens, and its last part,
    // report, is the name proposed. DefaultExt has no dot and is added only in the answer, which
    // makes report.txt.
    request.FileName = (folder / "report").string();
    request.DefaultExt = "txt";
    const auto played = Play({AcceptWhenShowing(folder, "report")});

    const platform::TFileDialogResult result = dialogs->RunFileDialog(request, parent.get());

    EXPECT_TRUE(*played);
    const std::string expected = (folder / "report.txt").string();
    EXPECT_TRUE(result.Confirmed);
    EXPECT_EQ(result.FileName, expected);
    EXPECT_EQ(result.Files, std::vector<std::string>{expected});
}

struct TReplaceCase {
    const char* Name;
    // A function rather than a finished list, because the folder is only created in SetUp, when
    // the test runs.
    std::function<std::vector<TStep>(const std::filesystem::path& folder)> User;
    bool Confirmed;
    friend void PrintTo(const TReplaceCase& c, std::ostream* out) { *out << c.Name; }
};

class GtkReplaceTest : public GtkFileChooserTest, public testing::WithParamInterface<TReplaceCase> {};

// Asked once, by us, whether the name reaches the file through the default
// extension or as typed; GTK's entry completion may turn one into the other
// even after the user has accepted.
TEST_P(GtkReplaceTest, AsksBeforeReplacingAnExistingFile) {
    // The proposed name is report, so it meets this file only after the default extension has been
    // added.
    const std::string existing = MakeFile("report.txt");
    TFileDialogRequest request;
    request.Save = true;
    request.FileName = (folder / "report").string();
    request.DefaultExt = "txt";
    request.Options.set(1);  // ofOverwritePrompt
    const auto played = Play(GetParam().User(folder));

    const platform::TFileDialogResult result = dialogs->RunFileDialog(request, parent.get());

    // Fails if the question never came up, since the step that answers the alert would still be
    // waiting for it.
    EXPECT_TRUE(*played);
    EXPECT_EQ(result.Confirmed, GetParam().Confirmed);
    // Declining and then cancelling leaves the name empty, although a name had been accepted in
    // the chooser before.
    EXPECT_EQ(result.FileName, GetParam().Confirmed ? existing : "");
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, GtkReplaceTest,
    testing::Values(
        TReplaceCase{"Replace",
                     [](const std::filesystem::path& folder) {
                         return std::vector<TStep>{TypeAndAccept(folder, "report"),
                                                   Respond(Alert, GTK_RESPONSE_ACCEPT)};
                     },
                     true},
        // Declining leaves the chooser open for another name.
        TReplaceCase{"Keep",
                     [](const std::filesystem::path& folder) {
                         // Three moves: accept the name, decline to replace the file, then cancel
                         // the chooser, which is found by its own type once the alert has been
                         // answered.
                         return std::vector<TStep>{TypeAndAccept(folder, "report"),
                                                   Respond(Alert, GTK_RESPONSE_CANCEL),
                                                   Respond(Chooser, GTK_RESPONSE_CANCEL)};
                     },
                     false},
        TReplaceCase{"ReplaceAsTyped",
                     [](const std::filesystem::path& folder) {
                         // The typed name already has its extension, which must not be added a
                         // second time; the result is the same file as in the first case.
                         return std::vector<TStep>{TypeAndAccept(folder, "report.txt"),
                                                   Respond(Alert, GTK_RESPONSE_ACCEPT)};
                     },
                     true}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace corvane::test
