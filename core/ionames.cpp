/*
 * Defines the four-language name tables: two for the machine's input and output functions, two for
 * the numbered custom IO rows. A row's position is its item index, so reordering rows renames
 * every later item. Each array is sized by its count constant times four: surplus entries fail to
 * compile, and missing ones leave trailing null pointers.
 */
#include "ionames.h"

const char* const gInName[kInNameCount * 4] = {
    "开模到位", "Mol op", "開模到位", "Mol op",
    "安全门关", "clo door", "安全門關", "clo door",
    "安全门开", "op door", "安全門開", "op door",
    "顶针退", "Thim O", "頂針退", "Thim O",
    "顶针进", "Thim I", "頂針進", "Thim I",
    "开模阀", "Mol val", "開模閥", "Mol val",
    "机械手", "Manip", "機械手", "Manip",
    "复位键", "Res but", "復位鍵", "Res but",
    "滑块退", "Slid back", "滑塊退", "Slid back",
    "机手上行", "Mac up", "機手上行", "Mac up",
    "中子A进", "Neu A I", "中子A進", "Neu A I",
    "中子A退", "Neu A O", "中子A退", "Neu A O",
    "中子B进", "Neu B I", "中子B進", "Neu B I",
    "中子B退", "Neu B O", "中子B退", "Neu B O",
    "中子C进", "Neu C I", "中子C進", "Neu C I",
    "中子C退", "Neu C O", "中子C退", "Neu C O",
};

// Rows three to eight repeat the wording of the input table's last six rows, so those functions
// read alike on both sides.
const char* const gOutName[kOutNameCount * 4] = {
    "允许合模", "Al clam", "允許合模", "Al clam",
    "允许顶针", "Al thim", "允許頂針", "Al thim",
    "中子A进", "Neu A I", "中子A進", "Neu A I",
    "中子A退", "Neu A O", "中子A退", "Neu A O",
    "中子B进", "Neu B I", "中子B進", "Neu B I",
    "中子B退", "Neu B O", "中子B退", "Neu B O",
    "中子C进", "Neu C I", "中子C進", "Neu C I",
    "中子C退", "Neu C O", "中子C退", "Neu C O",
    "允许绞牙", "Al thread", "允許絞牙", "Al thread",
    "允许旋转", "Rot", "允許旋轉", "Rot",
    "允许左移", "L shift", "允許左移", "L shift",
    "允许右移", "R shift", "允許右移", "R shift",
    "允许移模", "Mov mol", "允許移模", "Mov mol",
    "机手动作", "Mac mov", "機手動作", "Mac mov",
};

// The terminal numbers skip 2 among the inputs and 3 among the outputs.
const char* const gCustomInputName[kCustomIoCount * 4] = {
    "输入 1", "Input 1", "輸入 1", "入力 1",
    "输入 3", "Input 3", "輸入 3", "入力 3",
    "输入 4", "Input 4", "輸入 4", "入力 4",
    "输入 5", "Input 5", "輸入 5", "入力 5",
    "输入 6", "Input 6", "輸入 6", "入力 6",
    "输入 7", "Input 7", "輸入 7", "入力 7",
    "输入 8", "Input 8", "輸入 8", "入力 8",
    "输入 9", "Input 9", "輸入 9", "入力 9",
};

// Unlike the machine tables, both custom tables have a Japanese column of their own, so column 3
// is not a copy of column 1.
const char* const gCustomOutputName[kCustomIoCount * 4] = {
    "输出 1", "Output 1", "輸出 1", "出力 1",
    "输出 2", "Output 2", "輸出 2", "出力 2",
    "输出 4", "Output 4", "輸出 4", "出力 4",
    "输出 5", "Output 5", "輸出 5", "出力 5",
    "输出 6", "Output 6", "輸出 6", "出力 6",
    "输出 7", "Output 7", "輸出 7", "出力 7",
    "输出 8", "Output 8", "輸出 8", "出力 8",
    "输出 9", "Output 9", "輸出 9", "出力 9",
};
