#pragma once
// Fills gaLanStr: message N in language L at N*4+L (0 Simplified Chinese,
// 1 English, 2 Traditional Chinese, 3 Japanese), messages 0 to 616.
void fillMessageTable();

// The three ranges, each in its own file, filled in message order.
void fillMessages000to307();
void fillMessages308to616();
