#pragma once
#include "main.h"

// Fills gaLanStr: message N in language L at N*4+L (0 Simplified Chinese,
// 1 English, 2 Traditional Chinese, 3 Japanese), messages 0 to 616 and the
// panel's own from 617 on (kLastMessage), in ascending order, each language
// from its UTF-8 literal.
void fillMessageTable();

// The last message number in use.
constexpr int kLastMessage = 626;

// The ranges, each in its own file.
void fillMessages000to307();
void fillMessages308to616();
void fillMessages617on();

inline void setMessage(int n, const char* zhCN, const char* en, const char* zhTW, const char* ja)
{
    gaLanStr[n * 4 + 0] = QString::fromUtf8(zhCN);
    gaLanStr[n * 4 + 1] = QString::fromUtf8(en);
    gaLanStr[n * 4 + 2] = QString::fromUtf8(zhTW);
    gaLanStr[n * 4 + 3] = QString::fromUtf8(ja);
}
