// The main form's layout description as applied at creation, and the
// errors a faulty description reports.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Application.h"
#include "platform/Arguments.h"
#include "platform/layout/Layout.h"
#include "support/MemoryPlatform.h"
#include "support/ScopedApplication.h"
#include "ui/Unit1.h"

namespace {

// Builds the real TForm1 from its own description, with a new application and form for each test.
class MainFormLayout : public testing::Test {
protected:
    void SetUp() override {
        // The arguments belong to the whole process, so they are reset before the form is created;
        // otherwise those set by an earlier test would still be in force.
        setProgramArguments("dulmo", {});
        app_->CreateForm(form_);
    }

    // Must be declared before app_: members are initialised in declaration order, and app_ is
    // taken from this object.
    ScopedApplication scoped_;
    TApplication* app_ = &scoped_.app();
    // Null until CreateForm stores the new form here through the reference.
    TForm1* form_ = nullptr;
};

TEST_F(MainFormLayout, FormProperties) {
    EXPECT_EQ(form_->Name, "Form1");
    EXPECT_EQ(form_->Caption, "Dulmo");
    EXPECT_EQ(form_->Left, 318);
    EXPECT_EQ(form_->Top, 220);
    EXPECT_EQ(form_->Width, 529);
    EXPECT_EQ(form_->Height, 411);
    EXPECT_EQ(form_->Position, poDesktopCenter);
    EXPECT_EQ(form_->Color, clBtnFace);
    EXPECT_EQ(form_->Font.Name, "ＭＳ Ｐゴシック");
    EXPECT_EQ(form_->Font.Charset, SHIFTJIS_CHARSET);
    EXPECT_EQ(form_->Font.Height, -12);
    // A negative font height gives the character height without internal leading, so -12 means 12
    // pixels.
    EXPECT_EQ(form_->Font.PixelHeight(), 12);
    EXPECT_EQ(form_->Font.Color, clWindowText);
    EXPECT_TRUE(form_->Font.Style.empty());
    EXPECT_EQ(form_->PixelsPerInch, 96);
    EXPECT_EQ(form_->TextHeight, 12);
    EXPECT_FALSE(form_->OldCreateOrder);
    EXPECT_EQ(form_->Menu, form_->MainMenu1);
    EXPECT_TRUE(form_->OnCreate);
    EXPECT_TRUE(form_->OnPaint);
}

TEST_F(MainFormLayout, ListFillsTheClientArea) {
    TListBox* list = form_->List;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Align, alClient);
    EXPECT_EQ(list->Left, 0);
    EXPECT_EQ(list->Top, 0);
    // The list gets the client area, not the form's outer 529 by 411: 8 less in width and 50 less
    // in height.
    EXPECT_EQ(list->Width, 521);
    EXPECT_EQ(list->Height, 361);
    EXPECT_EQ(list->ItemHeight, 12);
    EXPECT_EQ(list->TabOrder, 0);
    EXPECT_FALSE(list->MultiSelect);
    EXPECT_FALSE(list->Sorted);
    EXPECT_EQ(list->PopupMenu, form_->PopupMenu1);
    EXPECT_TRUE(list->OnDblClick);
}

TEST_F(MainFormLayout, BothMenusHoldOneCloseCommand) {
    ASSERT_NE(form_->PopupMenu1, nullptr);
    ASSERT_NE(form_->MainMenu1, nullptr);
    // Comparing pointers shows that the menu holds the very item the form's field refers to, and
    // no other.
    EXPECT_EQ(form_->PopupMenu1->Items, (std::vector<TMenuItem*>{form_->Close1}));
    EXPECT_EQ(form_->MainMenu1->Items, (std::vector<TMenuItem*>{form_->Close2}));
    for (TMenuItem* item : {form_->Close1, form_->Close2}) {
        EXPECT_EQ(item->Caption, "閉じる(&X)");
        EXPECT_EQ(item->DisplayCaption(), "閉じる(X)");
        EXPECT_EQ(item->AccessKey(), 'X');
        EXPECT_TRUE(item->Items.empty());  // acts directly, no sub-menu
        EXPECT_TRUE(item->OnClick);
    }
}

TEST_F(MainFormLayout, MenuCommandsCloseTheForm) {
    for (TMenuItem* item : {form_->Close1, form_->Close2}) {
        // A click leaves its form closed, so each command gets a form of its own; otherwise the
        // second check could pass because of the first click.
        TForm1* form = nullptr;
        app_->CreateForm(form);
        // Items of form_ would act on form_, so the item in the same position of the new form is
        // looked up.
        TMenuItem* same = item == form_->Close1 ? form->Close1 : form->Close2;
        EXPECT_FALSE(form->Closed());
        same->Click();
        EXPECT_TRUE(form->Closed()) << item->Name;
    }
}

TEST(MenuCaptions, AccessKeyMarkers) {
    struct Case {
        const char* caption;
        const char* shown;
        char key;
    };
    // A single & marks the next character as the access key and is not shown, while && shows one
    // &. So "A && &B" displays "A & B" with key B. A key of 0 means none, and an & at the very end
    // marks nothing and stays visible.
    for (const Case& c : {Case{"閉じる(&X)", "閉じる(X)", 'X'}, Case{"&File", "File", 'F'}, Case{"A && B", "A & B", 0},
                          Case{"A && &B", "A & B", 'B'}, Case{"plain", "plain", 0}, Case{"end&", "end&", 0}}) {
        TMenuItem item;
        item.Caption = c.caption;
        EXPECT_EQ(item.DisplayCaption(), c.shown) << c.caption;
        EXPECT_EQ(item.AccessKey(), c.key) << c.caption;
    }
}

// A form whose description the test provides.
class DescribedForm : public TForm {
public:
    using TForm::TForm;
    // LayoutDescription returns a view into this string, so it has to be set before Create and
    // left alone while the form is being built.
    std::string description;
    TListBox* List = nullptr;
    TMainMenu* Menu1 = nullptr;
    // Does nothing; it gives the bindings one handler of the right signature, and any other
    // handler name in a description is unknown.
    void Handler(TObject*) {}

protected:
    std::string_view LayoutDescription() const override { return description; }
    void DeclareLayoutBindings(LayoutBindings& bindings) override {
        // The name ties a component in the description to this member, and the member's type
        // limits its class: a TMainMenu called List is an error.
        bindings.Field("List", List);
        bindings.Field("Menu1", Menu1);
        bindings.Method("Handler", this, &DescribedForm::Handler);
    }
};

TEST(LayoutErrors, FaultyDescriptionsAreReportedWithTheirLine) {
    struct Case {
        const char* name;
        const char* text;
        // Only a part of the message, so the rest of its wording may change. The line number is
        // checked just where a case spells it out.
        const char* mentions;
    };
    const Case cases[] = {
        {"UnknownClass", "object F: TF\n object X: TButton\n end\nend", "line 2: unknown class TButton"},
        {"UnknownProperty", "object F: TF\n Colour = 3\nend", "line 2: TF has no property Colour"},
        {"StringWhereNumberIsDue", "object F: TF\n Width = 'wide'\nend", "Width needs a number"},
        {"UnknownConstant", "object F: TF\n Position = poNowhere\nend", "poNowhere"},
        {"UnknownHandler", "object F: TF\n OnPaint = Missing\nend", "OnPaint names no handler"},
        {"ReferenceToNothing", "object F: TF\n Menu = Menu2\nend", "Menu names no suitable component"},
        {"ReferenceOfTheWrongClass", "object F: TF\n Menu = List\n object List: TListBox\n end\nend",
         "Menu names no suitable component"},
        {"FieldOfTheWrongClass", "object F: TF\n object List: TMainMenu\n end\nend", "List is not a TMainMenu"},
        {"TwoComponentsOfOneName", "object F: TF\n object A: TListBox\n end\n object A: TListBox\n end\nend",
         "a second component named A"},
        {"MenuItemOutsideAMenu", "object F: TF\n object I: TMenuItem\n end\nend", "a menu item outside a menu"},
        {"UnterminatedString", "object F: TF\n Caption = 'x\nend", "line 2: unterminated string"},
        {"MissingEnd", "object F: TF\n Width = 3\n", "'end' was expected"},
        {"TextAfterTheEnd", "object F: TF\nend\nend", "text after the last 'end'"},
        {"MissingValue", "object F: TF\n Width =\nend", "line 3"},
    };
    TApplication app;
    // The in-memory platform is put in before any form is created, so the cases need no display.
    app.SetNativePlatform(std::make_unique<MemoryPlatform>());
    for (const Case& c : cases) {
        // Declared inside the loop, so a form left half built by an error is destroyed before the
        // next case and before the application.
        DescribedForm form(&app);
        form.description = c.text;
        try {
            // Only LayoutError is caught below; any other exception would leave the loop, fail the
            // test and skip the remaining cases.
            form.Create(app);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const LayoutError& error) {
            EXPECT_NE(std::string(error.what()).find(c.mentions), std::string::npos)
                << c.name << ": " << error.what();
        }
    }
}

// The parser works without a form, so it accepts class and property names that nothing defines,
// such as TF and A; the check against real classes comes when a description is applied.
TEST(LayoutParsing, ValuesOfEveryKind) {
    LayoutObject root = parseLayout(
        "object F: TF\n  A = -12\n  B = 'it''s 日本'\n  C = alClient\n  D = [fsBold, fsItalic]\n  E = []\n"
        "  object G: TListBox\n  end\nend\n");
    EXPECT_EQ(root.name, "F");
    EXPECT_EQ(root.className, "TF");
    // An assertion, because the lines below index the vector. The empty set E counts as a
    // property, while the nested object G goes to children.
    ASSERT_EQ(root.properties.size(), 5u);
    EXPECT_EQ(root.properties[0].value.integer, -12);
    // Inside a quoted string two apostrophes stand for one.
    EXPECT_EQ(root.properties[1].value.text, "it's 日本");
    // A constant is kept as a bare name here and not turned into a value.
    EXPECT_EQ(root.properties[2].value.kind, LayoutValue::Identifier);
    EXPECT_EQ(root.properties[3].value.set, (std::vector<std::string>{"fsBold", "fsItalic"}));
    EXPECT_TRUE(root.properties[4].value.set.empty());
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0].className, "TListBox");
}

}  // namespace
