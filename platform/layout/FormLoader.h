#pragma once
// Applies a parsed layout to a form: creates the components it lists, binds
// them to the form's fields, sets every property and binds every event.
// Anything the layout names that does not exist is a LayoutError.

#include "platform/Form.h"
#include "platform/layout/Layout.h"
#include "platform/layout/LayoutBindings.h"

void applyLayout(TForm& form, const LayoutObject& layout, const LayoutBindings& bindings);
