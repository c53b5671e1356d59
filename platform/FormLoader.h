#pragma once
// Applies a parsed layout to a form: creates the components it lists, binds
// them to the form's fields, sets every property and binds every event.
// Anything the layout names that does not exist is a LayoutError.

#include "Form.h"
#include "Layout.h"
#include "LayoutBindings.h"

void ApplyLayout(TForm& form, const LayoutObject& layout, const LayoutBindings& bindings);
