#pragma once
// The class library's own messages, shown to the user as they stand.

inline constexpr const char* SCannotOpenClipboard = "クリップボードを開くことができません";
inline constexpr const char* SInsertLineError = "行を挿入できません";
