#pragma once
// Starts dulmo-keeper, the small process that keeps serving the clipboard's
// text once the program has ended, and waits until it owns CLIPBOARD, so the
// clipboard is never without an owner in between.
//
// The keeper is a grandchild in a session of its own (not our child, holding
// no terminal), runs from "/", and keeps none of our descriptors: its
// standard streams are /dev/null once it has taken the text, so a caller
// reading our output (`out=$(dulmo x)`) sees the end of it at once.

#include <string>

// True once the keeper reports that it owns CLIPBOARD; otherwise false with
// a one-line diagnosis.
bool StartKeeper(const std::string& text, std::string& diagnosis);
