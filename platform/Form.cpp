#include "Form.h"

#include "Application.h"
#include "FormLoader.h"
#include "Layout.h"

void TForm::Create(TApplication& application) {
    LayoutBindings bindings;
    DeclareLayoutBindings(bindings);
    ApplyLayout(*this, ParseLayout(LayoutDescription()), bindings);
    // The whole form and all its settings exist now; OnCreate may use them.
    application.Dispatch([this] {
        if (OnCreate) OnCreate(this);
    });
}
