#pragma once

// Some cards switch the keyboard layout to English (codes, numbers) or Russian (names) when they
// open. The desktop keeps one layout per user on Linux, so these calls exist and do nothing.
inline void SwitchToEnglish() {}
inline void SwitchToRussian() {}
