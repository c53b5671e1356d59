#pragma once
// TClipboard: the system clipboard's plain-text content. Setting the text
// replaces everything the clipboard held, in every format.

#include <string_view>

class TClipboard {
public:
    // Raises EClipboardException ("cannot open the clipboard") when the
    // clipboard cannot be taken; the clipboard then keeps what it held.
    void SetAsText(std::string_view text);
};

// The one clipboard object of the process.
TClipboard* Clipboard();
