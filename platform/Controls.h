#pragma once
// Placement of a control inside its form.

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Where a form appears when first shown.
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
