// Whole runs of the main form on a platform without a display: creation
// with its error handling, the event loop's paint, the end and its status.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Arguments.h"
#include "platform/Messages.h"
#include "support/ScopedApplication.h"
#include "ui/Unit1.h"

namespace {

// Splits a run into creation and event loop, so that a test can check or change state between the
// two.
class MainFormRun : public testing::Test {
protected:
    // Creates Form1 for the given arguments, as the program's entry does.
    void create(const std::vector<std::string>& arguments) {
        // The arguments must be in place first, because creating the form already copies or lists
        // them.
        setProgramArguments("/usr/bin/dulmo", arguments);
        app_->CreateForm(Form1);
    }
    int run() {
        app_->Run();
        return runExitStatus();
    }

    // Must stay declared first: members initialise in declaration order, and the two pointers
    // below are taken from it.
    ScopedApplication scoped_;
    TApplication* app_ = &scoped_.app();
    MemoryPlatform* platform_ = &scoped_.platform();
};

// The form has to close during the paint itself, or the platform would close it and set
// closedByUser.
TEST_F(MainFormRun, NoArgumentClosesAtTheFirstPaintAndLeavesTheClipboard) {
    create({});
    EXPECT_TRUE(AutoClose);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(platform_->paints, 1);
    EXPECT_FALSE(platform_->closedByUser);
    EXPECT_FALSE(platform_->clipboard.has_value());
}

TEST_F(MainFormRun, OneArgumentIsCopiedAndTheWindowClosesItself) {
    create({"a \"b\" c\\"});
    // Checked before run(), which shows that the copy happens during creation, with quotes and the
    // trailing backslash unchanged.
    EXPECT_EQ(platform_->clipboard, "a \"b\" c\\");
    EXPECT_FALSE(Form1->Visible());
    EXPECT_EQ(Form1->List->Count(), 0);
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(platform_->closedByUser);
}

TEST_F(MainFormRun, EmptyArgumentsDoNotCount) {
    for (const auto& arguments : {std::vector<std::string>{"x", ""}, std::vector<std::string>{"", "x"}}) {
        // Without the reset, the "x" left by the first round would satisfy the check in the
        // second.
        platform_->clipboard.reset();
        create(arguments);
        EXPECT_EQ(ParamCount(), 1);
        EXPECT_EQ(platform_->clipboard, "x");
    }
}

// Two or more arguments are listed in order with duplicates kept, nothing is copied, and only the
// platform's simulated user ends the run.
TEST_F(MainFormRun, ListRunShowsTheArgumentsAndWaitsForTheUser) {
    create({"b", "a", "b"});
    EXPECT_EQ(Form1->List->Items.All(), (std::vector<std::string>{"b", "a", "b"}));
    EXPECT_TRUE(Form1->Visible());
    EXPECT_FALSE(AutoClose);
    EXPECT_FALSE(platform_->clipboard.has_value());
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(platform_->closedByUser);
}

TEST_F(MainFormRun, DoubleClickCopiesTheSelectedEntryExactly) {
    create({"first", "\xff\xfe not UTF-8"});
    Form1->List->ItemIndex = 1;
    app_->Dispatch([] { Form1->List->DblClick(); });
    EXPECT_EQ(platform_->clipboard, "\xff\xfe not UTF-8");
    Form1->List->ItemIndex = -1;
    app_->Dispatch([] { Form1->List->DblClick(); });
    EXPECT_EQ(platform_->clipboard, "\xff\xfe not UTF-8");  // nothing selected: kept
}

TEST_F(MainFormRun, ClipboardErrorIsShownAndTheEmptyWindowStays) {
    // Set before create(), since a single argument is copied there.
    platform_->clipboardFails = true;
    create({"x"});
    EXPECT_NE(Form1->List, nullptr);  // creation completed
    EXPECT_FALSE(AutoClose);
    EXPECT_EQ(run(), 1);  // the text did not reach the clipboard
    // The platform collects the queued message when the loop starts, so the box can be checked
    // only after run().
    EXPECT_EQ(platform_->errorBoxes, (std::vector<std::string>{SCannotOpenClipboard}));
    EXPECT_TRUE(platform_->closedByUser);
    EXPECT_EQ(Form1->List->Count(), 0);
    EXPECT_FALSE(platform_->clipboard.has_value());
}

TEST_F(MainFormRun, DoubleClickErrorIsShownAndTheWindowGoesOn) {
    create({"a", "b"});
    platform_->clipboardFails = true;
    Form1->List->ItemIndex = 0;
    app_->Dispatch([] { Form1->List->DblClick(); });
    EXPECT_EQ(app_->TakePendingErrors(), (std::vector<std::string>{SCannotOpenClipboard}));
    EXPECT_FALSE(Form1->Closed());
    // A failed copy from the list leaves the status at 0, whereas a failed copy of a single
    // argument makes it 1.
    EXPECT_EQ(run(), 0);
}

// Here the copy itself succeeds; the status becomes 1 because keepClipboardAfterExit reports
// failure.
TEST_F(MainFormRun, ClipboardThatCannotOutliveTheProgramFailsTheRun) {
    platform_->keepFails = true;
    create({"x"});
    EXPECT_EQ(run(), 1);
}

TEST(ApplicationTitle, FileNameWithoutExtensionCapitalised) {
    struct Case {
        const char* path;
        const char* title;
    };
    // Both slashes and backslashes end a folder, and only the last extension goes: "./my.tool.exe"
    // gives "my.tool", then "My.tool". Capitals after the first letter are lowered, and the
    // leading dot of ".hidden" starts no extension.
    for (const Case& c : {Case{"/usr/bin/dulmo", "Dulmo"}, Case{"dulmo", "Dulmo"}, Case{"C:\\Tools\\DULMO.EXE", "Dulmo"},
                          Case{"./my.tool.exe", "My.tool"}, Case{"/opt/.hidden", ".hidden"}})
        EXPECT_EQ(applicationTitleFromPath(c.path), c.title) << c.path;
}

}  // namespace
