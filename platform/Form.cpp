#include "platform/Form.h"

#include "platform/Application.h"
#include "platform/layout/FormLoader.h"
#include "platform/layout/Layout.h"

void TForm::Create(TApplication& application) {
    LayoutBindings bindings;
    DeclareLayoutBindings(bindings);
    applyLayout(*this, parseLayout(LayoutDescription()), bindings);
    // The whole form and all its settings exist now; OnCreate may use them.
    application.Dispatch([this] {
        if (OnCreate) OnCreate(this);
    });
}
