#pragma once
// The one byte that dulmo-keeper answers once it has read the text: whether
// it now owns CLIPBOARD.

inline constexpr char KeeperOwnsClipboard = '1';
inline constexpr char KeeperFailed = '0';
