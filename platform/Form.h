#pragma once
// TForm: a top-level window as plain data. A derived form class provides its
// layout description and the fields and handlers the description names;
// Create() applies the description and then fires OnCreate. A native window
// exists only while the application's event loop shows the form.

#include <string>
#include <string_view>

#include "platform/Component.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/layout/LayoutBindings.h"
#include "platform/Menu.h"

class TApplication;

class TForm : public TComponent {
public:
    using TComponent::TComponent;

    std::string Caption;
    int Left = 0, Top = 0;
    // Outer size, frame included, at the design resolution.
    int Width = 0, Height = 0;
    TPosition Position = poDesigned;
    TColor Color = clBtnFace;
    TFont Font;
    TMainMenu* Menu = nullptr;
    TNotifyEvent OnCreate;
    TNotifyEvent OnPaint;
    int PixelsPerInch = 96;
    int TextHeight = 0;
    bool OldCreateOrder = false;

    // Applies the layout description, then runs OnCreate through the
    // application's dispatch: an error raised there is shown in the error box
    // and creation still completes.
    void Create(TApplication& application);

    void Show() { visible_ = true; }
    void Close() { closed_ = true; }
    bool Visible() const { return visible_; }
    bool Closed() const { return closed_; }

    // The native window calls these for its events.
    void Paint() {
        if (OnPaint) OnPaint(this);
    }

protected:
    virtual std::string_view LayoutDescription() const = 0;
    virtual void DeclareLayoutBindings(LayoutBindings& bindings) = 0;

private:
    bool visible_ = false;
    bool closed_ = false;
};
