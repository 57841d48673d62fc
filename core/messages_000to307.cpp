/*
 * Stores the texts for message numbers 0 to 307 through one setMessage call per number it covers,
 * four languages in each call, with no branch, loop or state of its own, so its whole effect is
 * those calls. setMessage comes from messagetable.h, and main.h brings in the shared message array
 * gaLanStr, sized by kLanStrSize, and the language index gLan. Many entries are not whole
 * sentences: some are short labels, some confirmation questions, some record templates with %N
 * slots, and some comma-led fragments that fit the slots of other entries. Each call names its own
 * number, so the order of the calls in the body does not decide which number a text gets.
 */
#include "main.h"
#include "messagetable.h"

// Messages 0 to 307. Each call gives one message in the order Simplified
// Chinese, English, Traditional Chinese, Japanese. The texts are used as they
// stand: leading and trailing blanks matter because record texts are joined
// from several messages, the line breaks decide how a box wraps its text, and
// every %N is filled by QString::arg. Number 153 has no text.
void fillMessages000to307()
{
    // The number is the first argument of every call, so moving or inserting a call elsewhere in
    // the body keeps its number. Each language places its own line breaks: here only the Japanese
    // text is split over two lines.
    setMessage(0,
               "相机参数文件打开错误！",
               "Camera parameter file error!",
               "相機參數檔打開錯誤！",
               "カメラパラメータファイル\nのオープンエラー！");
    // The English text breaks with "\r\n" and keeps blanks around each break, while the Chinese
    // and Japanese texts break with "\n" alone. All four come out as three lines here, but each
    // language's breaks are independent of the others.
    setMessage(1,
               "区域参数文件错误，\n请还原参数组\n或联系供应商！",
               "Regional parameter file error, \r\n please restore the Parameter Group \r\n or contact the supplier!",
               "區域參數檔錯誤，\n請還原參數組\n或聯繫供應商！",
               "領域パラメータファイルエラー。\nパラメータグループを復元するか、\nベンダーに連絡してください！");
    // Messages 2 to 30 are short labels with no line break in any language. The English forms are
    // cut down ("Func", "Move U", "R-B Point"), so a longer replacement gets no wrap point from
    // this table.
    setMessage(2,
               "功能",
               "Func",
               "功能",
               "機能");
    setMessage(3,
               "参数切换",
               "param Switch",
               "參數切換",
               "パラメータ切替");
    setMessage(4,
               "区域切换",
               "ROI Switch",
               "區域切換",
               "領域切替");
    setMessage(5,
               "上移",
               "Move U",
               "上移",
               "上へ移動");
    setMessage(6,
               "下移",
               "Move D",
               "下移",
               "下へ移動");
    setMessage(7,
               "左移",
               "Move L",
               "左移",
               "左へ移動");
    setMessage(8,
               "右移",
               "Move R",
               "右移",
               "右へ移動");
    setMessage(9,
               "复制当前区域",
               "Copy Current",
               "複製目前區域",
               "領域コピー");
    // The same wording returns inside record fragment 85; that fragment holds its own copy of the
    // word, so renaming this label leaves the record text unchanged, and both must be edited to
    // keep them matching.
    setMessage(10,
               "最小灰度",
               "Min Gray",
               "最小灰階",
               "最小濃度");
    // Its counterpart in the records is fragment 86, a separate copy of the same word.
    setMessage(11,
               "最大灰度",
               "Max Gray",
               "最大灰階",
               "最大濃度");
    setMessage(12,
               "隐藏设置",
               "Hide Set",
               "隱藏設定",
               "設定非表示");
    // Fragment 87 holds its own copy of this word for the records.
    setMessage(13,
               "最小面积",
               "Min Area",
               "最小面積",
               "最小面積");
    // Fragment 88 holds its own copy of this word for the records.
    setMessage(14,
               "最大面积",
               "Max Area",
               "最大面積",
               "最大面積");
    // The same detection name is written out again in 77, 89 and 197, each as a separate entry
    // with its own English wording ("Spot Det", "Spot Detection", "Spot detection").
    setMessage(15,
               "斑点检测",
               "Spot Det",
               "斑點檢測",
               "斑点検出");
    // The English "Reserved" here and "RSV" in 304 are separate entries; shortening or renaming
    // one leaves the other as it is.
    setMessage(16,
               "保留",
               "Reserved",
               "保留",
               "予備");
    setMessage(17,
               "忽略区域",
               "Ignore Area",
               "忽略區域",
               "無視領域");
    setMessage(18,
               "速度",
               "Speed",
               "速度",
               "速度");
    // Labels 18, 19 and 20 reappear as the words of fragments 90 to 92 and of record 79, each as
    // its own copy.
    setMessage(19,
               "精度",
               "Accuracy",
               "精度",
               "精度");
    setMessage(20,
               "最小匹配度",
               "Least Match",
               "最小匹配度",
               "最小一致度");
    setMessage(21,
               "定位",
               "Position",
               "定位",
               "位置決め");
    // The filter size word is repeated inside record 78; changing it here does not reach that
    // record.
    setMessage(22,
               "滤波尺寸",
               "filter Size",
               "濾波尺寸",
               "フィルタサイズ");
    // The sensitivity word is repeated in record 78 and fragment 94 as separate copies.
    setMessage(23,
               "灵敏度",
               "Sensitivity",
               "靈敏度",
               "感度");
    setMessage(24,
               "面积",
               "Area",
               "面積",
               "面積");
    setMessage(25,
               "缺陷",
               "Defect",
               "缺陷",
               "欠陥");
    setMessage(26,
               "外半径",
               "Outer R",
               "外半徑",
               "外半径");
    setMessage(27,
               "圆心",
               "Center",
               "圓心",
               "中心");
    setMessage(28,
               "内半径",
               "Inner R",
               "內半徑",
               "内半径");
    setMessage(29,
               "右下点",
               "R-B Point",
               "右下點",
               "右下点");
    setMessage(30,
               "左上点",
               "T-L Point",
               "左上點",
               "左上点");
    // One slot and a trailing blank. QString::arg(3) turns the English text into "Point 3 " and
    // the Chinese into "点3 "; the blank stays at the end, so whatever is joined after it is
    // already separated.
    setMessage(31,
               "点%1 ",
               "Point %1 ",
               "點%1 ",
               "点%1 ");
    setMessage(32,
               "整体移动",
               "All Move",
               "整體移動",
               "全体移動");
    setMessage(33,
               "结束多边形",
               "End Polygon",
               "結束多邊形",
               "多角形終了");
    setMessage(34,
               "单独显示",
               "Sing-Disp",
               "單獨顯示",
               "単独表示");
    // The limit of 20 is written as plain digits into all four texts rather than filled by a %N
    // slot, so a different limit means editing all four texts by hand.
    setMessage(35,
               "注意：多边形区域最多有20个顶点！",
               "Note: The polygon area with \r\n up to 20 vertices!",
               "注意：多邊形區域最多有20個頂點！",
               "注：ポリゴン領域には最大20個の頂\n点があります！");
    setMessage(36,
               "区域总个数到达上限，\n您可以先删除再添加！",
               "The total number of area is limited, \r\n you could delete some and then add!",
               "區域總個數到達上限，您可以先刪除再添加！",
               "領域の総数が上限に達しました。\n削除してから追加できます。");
    setMessage(37,
               "请用拖拽的方式\n绘制区域！",
               "Please use the way of \r\n drag-and-drop to drawing area!",
               "請用拖曳的方式\n繪製區域！",
               "ドラッグ＆ドロップで\n領域を描画してください！");
    setMessage(38,
               "确定复制选中的区域？",
               "Be sure to copy the selected area?",
               "確定複製選取的區域？",
               "選択した領域をコピーしますか？");
    setMessage(39,
               "警告：相机丢失，请检查连线！",
               "Warning: The camera is unavailable, \r\n please check the connection!",
               "警告：相機丟失，請檢查連線！",
               "警告：カメラがありません。\n接続を確認してください。");
    setMessage(40,
               "IO初始化失败！",
               "IO initialization failed!",
               "IO初始化失敗！",
               "IOの初期化に失敗しました！");
    setMessage(41,
               "显示切换",
               "Disp Switching",
               "顯示切換",
               "表示切替");
    setMessage(42,
               "结束设置",
               "End Set",
               "結束設定",
               "設定終了");
    // Same wording as 151 except that 151 ends in a blank. Pick 151 where text is joined directly
    // after the camera name and this one where it stands alone.
    setMessage(43,
               "相机%1",
               "Camera %1",
               "相機%1",
               "カメラ%1");
    setMessage(44,
               "全部相机",
               "All Camera",
               "全部相機",
               "全カメラ");
    setMessage(45,
               "区域设置",
               "Area Settings",
               "區域設定",
               "領域設定");
    // Every language holds only "%1", so the result is exactly what the caller passes: arg("ABC")
    // gives "ABC" in all four languages.
    setMessage(46,
               "%1",
               "%1",
               "%1",
               "%1");
    setMessage(47,
               "不检测",
               "Don't Detect",
               "不檢測",
               "検出しない");
    setMessage(48,
               "添加为模板",
               "Add As Temp",
               "加入模板",
               "テンプレート追加");
    setMessage(49,
               "绘制矩形",
               "Draw Rectangle",
               "繪製矩形",
               "矩形描画");
    setMessage(50,
               "修改区域",
               "Change Area",
               "修改區域",
               "領域変更");
    setMessage(51,
               "绘制圆形",
               "Draw Circle",
               "繪製圓形",
               "円描画");
    setMessage(52,
               "查看模板",
               "View Template",
               "查看模板",
               "テンプレート表示");
    setMessage(53,
               "绘制多边形",
               "Draw Polygon",
               "繪製多邊形",
               "多角形描画");
    setMessage(54,
               "忽略报警点",
               "Ignore Alarm P",
               "忽略報警點",
               "アラーム点無視");
    // 55 and 57 end in a blank in all four languages while 56 does not; the blank is part of the
    // text and stays when it is joined to what follows.
    setMessage(55,
               "删除此区域 ",
               "Del This ROI ",
               "刪除此區域 ",
               "この領域を削除 ");
    setMessage(56,
               "删除忽略点",
               "Del Ignored P",
               "刪除忽略點",
               "無視点削除");
    setMessage(57,
               "删除所有区域 ",
               "Del All ROI ",
               "刪除所有區域 ",
               "全領域削除 ");
    setMessage(58,
               "返回",
               "Return",
               "返回",
               "戻る");
    setMessage(59,
               "上一张",
               "Previous Picture",
               "上一張",
               "前の画像");
    setMessage(60,
               "最近NG",
               "Recent NG",
               "最近NG",
               "最近のNG");
    setMessage(61,
               "重新检测",
               "Re-detected",
               "重新檢測",
               "再検出");
    setMessage(62,
               "下一张",
               "Next Picture",
               "下一張",
               "次の画像");
    setMessage(63,
               "删除模板",
               "Delete Temp",
               "刪除模板",
               "テンプレート削除");
    setMessage(64,
               "显示忽略点",
               "Display Ignored P",
               "顯示忽略點",
               "無視点表示");
    setMessage(65,
               "未选择区域！",
               "Didn't selected area!",
               "未選擇區域！",
               "領域が選択されていません！");
    setMessage(66,
               "确定删除选中的区域？",
               "Be sure to delete the selected area?",
               "確定刪除選取的區域？",
               "選択した領域を削除しますか？");
    setMessage(67,
               "确定删除所有区域？",
               "Be sure to delete all the areas?",
               "確定刪除所有區域？",
               "すべての領域を削除しますか？");
    // The English text uses \" escapes, which become plain double quotes; the Chinese uses
    // full-width quotes and the Traditional Chinese 「」. The quoted word is a hand copy of the
    // label in 129 in each language, so renaming 129 leaves this hint naming the old label.
    setMessage(68,
               "如需删除第一个模板，\n请点击“重新采样”！",
               "If you want to delete the first \r\ntemplate, please click \"Resample\"!",
               "如需刪除第一個模板，\n請點擊「重新取樣」！",
               "最初のテンプレートを削除するには、\n「再サンプリング」を押してください！");
    setMessage(69,
               "确定删除当前模板？",
               "Be sure to delete the current template?",
               "確定刪除目前模板？",
               "現在のテンプレートを削除しますか？");
    // Two slots, %1 before %2 in every language. arg(2).arg(3) gives "Camera 2 has deleted the 3
    // template " in English and "相机2删除了第3个模板 " in Chinese, trailing blank included.
    setMessage(70,
               "相机%1删除了第%2个模板 ",
               "Camera %1 has deleted the %2 template ",
               "相機%1刪除了第%2個模板 ",
               "カメラ%1が%2番目のテンプレートを削除しました ");
    setMessage(71,
               "删除所有模板",
               "Delete all templates",
               "刪除所有模板",
               "全テンプレートを削除");
    setMessage(72,
               "是否保存参数？",
               "Whether to save parameter?",
               "是否儲存參數？",
               "パラメータを保存しますか？");
    // The English text puts %2 before %1. QString::arg replaces the lowest-numbered marker left,
    // so one chain arg(1).arg("X") fills all four languages: "Detection X of camera 1 " in English
    // and "相机1的X检测 " in Chinese.
    setMessage(73,
               "相机%1的%2检测 ",
               "Detection %2 of camera %1 ",
               "相機%1的%2檢測 ",
               "カメラ%1の%2検出 ");
    // Only the rectangle name ends in a blank; 75 and 76 end without one, so a text built from one
    // of these three gets a following blank only after the rectangle.
    setMessage(74,
               "矩形 ",
               "rectangular ",
               "矩形 ",
               "矩形 ");
    setMessage(75,
               "圆形",
               "circle",
               "圓形",
               "円形");
    setMessage(76,
               "多边形",
               "Polygon",
               "多邊形",
               "多角形");
    // %1 to %4 take minimum gray, maximum gray, minimum area and maximum area, in the same order
    // as labels 10, 11, 13 and 14; the values are placed by marker number, so this order holds in
    // every language.
    setMessage(77,
               "斑点检测，最小灰度为%1，最大灰度为%2，最小面积为%3，最大面积为%4",
               "Spot Detection, the minimum gradation is %1,the maximum gradation is %2, the minimum area is %3,the maximum area is %4",
               "斑點檢測，最小灰階為%1，最大灰階為%2，最小面積為%3，最大面積為%4",
               "斑点検出、最小濃度%1、最大濃度%2、最小面積%3、最大面積%4");
    // Three slots: sensitivity, filter size and alarm area, matching labels 23 and 22 and the area
    // word of 24.
    setMessage(78,
               "缺陷检测，灵敏度为%1，滤波尺寸为%2，报警面积为%3",
               "Defect Detection,the sensitivity is %1,, the filter size is %2, the alarm area is %3",
               "缺陷檢測，靈敏度為%1，濾波尺寸為%2，報警面積為%3",
               "欠陥検出、感度%1、フィルタサイズ%2、アラーム面積%3");
    // Three slots: search speed, positioning accuracy and least match, in the order of labels 18,
    // 19 and 20.
    setMessage(79,
               "目标定位，搜索速度为%1，定位精度为%2，最小匹配度为%3",
               "Target Position,the search speed is %1, the positioning accuracy is %2, the least match is %3",
               "目標定位，搜尋速度為%1，定位精度為%2，最小匹配度為%3",
               "ターゲット位置決め、探索速度%1、位置決め精度%2、最小一致度%3");
    // %1 stands before the word for area and %2 after it, %3 at the end for the function. 80 and
    // 81 share this slot layout, so one argument chain fills either.
    setMessage(80,
               "添加%1区域%2，功能为%3",
               "Added %1 area %2, function is %3",
               "新增%1區域%2，功能為%3",
               "%1領域%2を追加、機能は%3");
    setMessage(81,
               "删除%1区域%2，功能为%3",
               "Deleted %1 area %2, function is %3",
               "刪除%1區域%2，功能為%3",
               "%1領域%2を削除、機能は%3");
    // 82 to 84 hold no slot and each ends in a blank; they are pieces to be joined with other
    // texts, and the blank is the only separator they bring.
    setMessage(82,
               "将功能从 ",
               "Changing the function from ",
               "將功能從 ",
               "機能変更 ");
    setMessage(83,
               "改为 ",
               "to ",
               "改為 ",
               "→ ");
    setMessage(84,
               "功能为 ",
               "The function is ",
               "功能為 ",
               "機能は ");
    // Each of 85 to 88 starts with its own comma and takes the old and new value as %1 and %2:
    // arg(10).arg(20) gives "，最小灰度由10改为20" in Chinese. Because the comma leads each piece, several
    // can be appended one after another after a prefix.
    setMessage(85,
               "，最小灰度由%1改为%2",
               ", Changing the minimum gradation from %1 to %2",
               "，最小灰階由%1改為%2",
               "、最小濃度を%1から%2に変更");
    setMessage(86,
               "，最大灰度由%1改为%2",
               "，Changing the maximum gradation from %1 to %2",
               "，最大灰階由%1改為%2",
               "、最大濃度を%1から%2に変更");
    setMessage(87,
               "，最小面积由%1改为%2",
               "，Changing the minimum area from %1 to %2",
               "，最小面積由%1改為%2",
               "、最小面積を%1から%2に変更");
    setMessage(88,
               "，最大面积由%1改为%2",
               ", Changing the maximum area from %1 to %2",
               "，最大面積由%1改為%2",
               "、最大面積を%1から%2に変更");
    // Four slots set side by side with nothing between them; arg(A).arg(B).arg(C).arg(D) gives
    // "Spot detection ABCD" in English, so any separation comes from the leading commas of the
    // pieces put in, such as 85 to 88.
    setMessage(89,
               "斑点检测%1%2%3%4",
               "Spot detection %1%2%3%4",
               "斑點檢測%1%2%3%4",
               "斑点検出%1%2%3%4");
    // 90 to 92 are comma-led pieces with an old and a new value, the same shape as 85 to 88, and
    // fit the three adjoining slots of 93.
    setMessage(90,
               "，定位精度由%1改为%2",
               ", Changing the positioning accuracy from %1 to %2",
               "，定位精度由%1改為%2",
               "、位置決め精度を%1から%2に変更");
    setMessage(91,
               "，最小匹配度由%1改为%2",
               ", Changing the least match from %1 to %2",
               "，最小匹配度由%1改為%2",
               "、最小一致度を%1から%2に変更");
    setMessage(92,
               "，搜索速度由%1改为%2",
               ", Changing the search speed from %1 to %2",
               "，搜尋速度由%1改為%2",
               "、探索速度を%1から%2に変更");
    setMessage(93,
               "目标定位%1%2%3",
               "Target positioning %1%2%3",
               "目標定位%1%2%3",
               "ターゲット位置決め%1%2%3");
    // 94 to 96 are the comma-led pieces with an old and a new value that fit the three adjoining
    // slots of 97.
    setMessage(94,
               "，灵敏度由%1改为%2",
               ", Changing the sensitivity  from %1 to %2",
               "，靈敏度由%1改為%2",
               "、感度を%1から%2に変更");
    setMessage(95,
               "，面积由%1改为%2",
               ", Changing the area  from %1 to %2",
               "，面積由%1改為%2",
               "、面積を%1から%2に変更");
    setMessage(96,
               "，最小尺寸由%1改为%2",
               ", Changing the minimun size from %1 to %2",
               "，最小尺寸由%1改為%2",
               "、最小サイズを%1から%2に変更");
    setMessage(97,
               "缺陷检测%1%2%3",
               "Defect detection%1%2%3",
               "缺陷檢測%1%2%3",
               "欠陥検出%1%2%3");
    // A comma-led piece with no slot; it can be appended like 85 to 96 without any arg call.
    setMessage(98,
               "，检测位置已修改",
               ",Detection position has been modified",
               "，檢測位置已修改",
               "、検出位置を変更しました");
    // Five slots; %3, %4 and %5 adjoin with no separator, so their spacing comes only from what
    // fills them, such as the trailing blanks of 82 to 84 or the leading commas of 85 to 98.
    setMessage(99,
               "修改了%1区域%2，%3%4%5",
               "Changed the %1 area %2, %3%4%5",
               "修改了%1區域%2，%3%4%5",
               "%1領域%2を変更、%3%4%5");
    // The questions and record texts in 100 to 106 come in pairs, 100 with 101, 102 with 103 and
    // 105 with 106; each half is its own entry, so rewording one does not touch the other.
    setMessage(100,
               "确定所有相机\n忽略产品检测？",
               "Be sure to ignore the detection prod \r\n for all cameras?",
               "確定所有相機\n忽略產品檢測？",
               "全カメラの製品検出を\n無視しますか？");
    setMessage(101,
               "所有相机已忽略产品检测",
               "Ignored detection prod for all cameras",
               "所有相機已忽略產品檢測",
               "全カメラの製品検出を無視しました");
    setMessage(102,
               "确定所有相机\n本模不检测？",
               "Be sure not to detect this mold \r\n for all cameras?",
               "確定所有相機\n本模不檢測？",
               "全カメラで今回の金型を\n検出しませんか？");
    setMessage(103,
               "所有相机本模不检测",
               "All cameras do not detect this mold",
               "所有相機本模不檢測",
               "全カメラで今回の金型を検出しない");
    setMessage(104,
               "手绘",
               "Draw Gesture",
               "手繪",
               "手描き");
    setMessage(105,
               "确定相机%1\n本模不检测？",
               "Be sure not to detect this mold \r\n for camera %1?",
               "確定相機%1\n本模不檢測？",
               "カメラ%1で今回の金型を\n検出しませんか？");
    setMessage(106,
               "相机%1本模不检测",
               "Camera %1 do not detect the mold",
               "相機%1本模不檢測",
               "カメラ%1は今回の金型を検出しない");
    setMessage(107,
               "提示：请先切换到报警\n相机再操作！",
               "Tip: Please switch to the alarm \r\n camera before proceeding!",
               "提示：請先切換到報警\n相機再操作！",
               "ヒント：先にアラームの\nカメラに切り替えてください！");
    setMessage(108,
               "确定添加到\n模板库？",
               "Be sure to add to the template \r\n library?",
               "確定加入到\n模板庫？",
               "テンプレートライブラリに\n追加しますか？");
    setMessage(109,
               "相机%1添加了一个模板",
               "Camerar %1 added a template",
               "相機%1新增了一個模板",
               "カメラ%1がテンプレートを追加しました");
    // Two blanks separate %1 from the cycle word. arg("X").arg(2) gives "X  Cycle 2S" in English
    // and "X  周期2秒" in Chinese; with a double, QString::arg(1.5) writes "1.5".
    setMessage(110,
               "%1  周期%2秒",
               "%1  Cycle %2S",
               "%1  週期%2秒",
               "%1  サイクル%2秒");
    setMessage(111,
               "帮助",
               "Help",
               "說明",
               "ヘルプ");
    setMessage(112,
               "隐藏忽略点",
               "Hide Ignore P",
               "隱藏忽略點",
               "無視点非表示");
    setMessage(113,
               "确定忽略当前\n报警点？",
               "Be sure to ignore the current alarm \r\npoint?",
               "確定忽略目前\n報警點？",
               "現在のアラーム点を\n無視しますか？");
    setMessage(114,
               "相机%1忽略当前报警点",
               "Camera %1 ignoring the current alarm point",
               "相機%1忽略目前報警點",
               "カメラ%1で現在のアラーム点を無視");
    // One slot, the area limit, in every language; arg(500) puts "500" in its place, while the
    // rest of the text and its three-line layout stay fixed.
    setMessage(115,
               "警告：当前区域报警\n面积大于%1，\n此操作无效！",
               "Warning: The current regional alert \r\n area is greater than %1, \r\n this operation is invalid!",
               "警告：目前區域報警\n面積大於%1，\n此操作無效！",
               "警告：現在の領域のアラーム\n面積が%1を超えています。\nこの操作は無効です！");
    setMessage(116,
               "确定删除所有\n忽略点？",
               "Be sure to delete all the ignored \r\n points?",
               "確定刪除所有\n忽略點？",
               "すべての無視点を\n削除しますか？");
    setMessage(117,
               "相机%1删除所有忽略点",
               "Camera %1 delete all ignored points",
               "相機%1刪除所有忽略點",
               "カメラ%1の無視点をすべて削除");
    setMessage(118,
               "警告：产品检测未启用！",
               "Warning: Prod detection is not enabled!",
               "警告：產品檢測未啟用！",
               "警告：製品検出が有効になっていません！");
    // The Chinese, Traditional Chinese and Japanese texts quote the option label of 177 word for
    // word, while the English paraphrases it; renaming 177 leaves this note quoting the old
    // wording in those three languages.
    setMessage(119,
               "注意：已启用“产品模具参数相同”，\n以产品参数为准，\n模具检测的参数\n无需设置！",
               "Note: The same of two parameters has \r\n been enabled, take the product para-\r\nmeter as the standard，the parameter \r\n of detection mold is no need to set!",
               "注意：已啟用「產品模具參數相同」，\n以產品參數為準，\n模具檢測的參數\n無需設定！",
               "注意：「製品・金型パラメータ共通」\nが有効なため、製品のパラメータを\n基準とし、金型検出のパラメータは\n設定不要です！");
    setMessage(120,
               "报警解除方式：",
               "Alarm clear method:",
               "報警解除方式：",
               "アラーム解除方法：");
    // 121 to 124 are single words; several languages use the same characters (确定 in both Chinese
    // forms and Japanese), yet each language still gets its own argument and can be changed alone.
    setMessage(121,
               "确定",
               "Confirm",
               "確定",
               "確定");
    setMessage(122,
               "是",
               "YES",
               "是",
               "はい");
    setMessage(123,
               "否",
               "NO",
               "否",
               "いいえ");
    setMessage(124,
               "取消",
               "Cancel",
               "取消",
               "キャンセル");
    setMessage(125,
               "请输入密码！",
               "Password:",
               "請輸入密碼！",
               "パスワードを入力してください！");
    setMessage(126,
               "多画面",
               "Multi-screen",
               "多畫面",
               "マルチ画面");
    setMessage(127,
               "停止检测",
               "Stop Detection",
               "停止檢測",
               "検出停止");
    setMessage(128,
               "相机参数",
               "Camera Param",
               "相機參數",
               "カメラパラメータ");
    setMessage(129,
               "重新采样",
               "Resample",
               "重新取樣",
               "再サンプリング");
    setMessage(130,
               "区域设置",
               "Area Settings",
               "區域設定",
               "領域設定");
    setMessage(131,
               "产品拍照",
               "Pro snapshot",
               "產品拍照",
               "製品撮影");
    setMessage(132,
               "模具拍照",
               "Mold snapshot",
               "模具拍照",
               "金型撮影");
    setMessage(133,
               "系统正在初始化，请稍后......",
               "The system is initializing, \r\n please wait..",
               "系統正在初始化，請稍後......",
               "システムは初期化中、\nしばらくお待ちください...");
    // Unlike most Chinese entries, both Chinese forms here break with "\r\n" as the English does;
    // the text is a question that follows a statement, split over those breaks.
    setMessage(134,
               "没有检测到可用的摄像机，请检查连线！\r\n是否清除相机SN码？",
               "The camera was unavailable, \r\n please check the connection! \r\nWhether to eliminate the SN of \r\n camera?",
               "沒有檢測到可用的攝像機，請檢查連線！\r\n是否清除相機SN碼？",
               "使用可能なカメラが検出されません。\n接続を確認してください。 \r \nはカメラのSNコードをクリアしますか？");
    setMessage(135,
               "数据库打开失败，请重新启动！",
               "Database failed to open, please restart!",
               "資料庫打開失敗，請重新開機！",
               "データベースのオープンに失敗しました。\n再起動してください。");
    setMessage(136,
               "开始检测",
               "Start Detection",
               "開始檢測",
               "検出開始");
    setMessage(137,
               "确定重新采样模板？",
               "Be sure to resample the template?",
               "確定重新取樣模板？",
               "テンプレートを再サンプリングしますか？");
    setMessage(138,
               "是否删除所有模板？",
               "Whether to delete all the template?",
               "是否刪除所有模板？",
               "すべてのテンプレートを削除しますか？");
    setMessage(139,
               "重新采样模板",
               "Resampling template",
               "重新取樣模板",
               "テンプレート再サンプリング");
    setMessage(140,
               "确定停止检测？",
               "Be sure to stop the detection?",
               "確定停止檢測？",
               "検出を停止しますか？");
    setMessage(141,
               "手动停止检测 ",
               "Stop the detection manually ",
               "手動停止檢測 ",
               "手動で検出停止 ");
    setMessage(142,
               "手动开始检测 ",
               "Start the detection manually ",
               "手動開始檢測 ",
               "手動で検出開始 ");
    setMessage(143,
               "OK图像重新检测",
               "OK Image Re-detect",
               "OK影像重新檢測",
               "OK画像再検出");
    setMessage(144,
               "确定设置参数？",
               "Be sure to set the parameters?",
               "確定設定參數？",
               "パラメータを設定しますか？");
    // Same wording as 118 in every language. They are separate entries, so a change to one leaves
    // the other as it stands.
    setMessage(145,
               "警告：产品检测未启用！",
               "Warning: Prod detection is not enabled!",
               "警告：產品檢測未啟用！",
               "警告：製品検出が有効になっていません！");
    setMessage(146,
               "报警",
               "Alarm",
               "報警",
               "アラーム");
    setMessage(147,
               "导出成功！",
               "Successfully export the data",
               "匯出成功！",
               "データのエクスポートに成功しました！");
    setMessage(148,
               "是否允许合模？",
               "Whether allowed to clamp?",
               "是否允許合模？",
               "型締めを許可しますか？");
    setMessage(149,
               "警告：单个相机\n不允许合模！",
               "Warning: Single camera \r\n do not allow to clamp!",
               "警告：單個相機\n不允許合模！",
               "警告：単一カメラでは\n型締めできません！");
    // One slot for the number of cameras: arg(4) gives "程序启动，相机数4" in Chinese and "The system is
    // ready, there is 4 cameras" in English.
    setMessage(150,
               "程序启动，相机数%1",
               "The system is ready, there is %1 cameras",
               "程式啟動，相機數%1",
               "プログラム起動、カメラ数%1");
    // The trailing blank is part of the text; compare 43, which has the same wording without it.
    setMessage(151,
               "相机%1 ",
               "Camera %1 ",
               "相機%1 ",
               "カメラ%1 ");
    setMessage(152,
               "报警",
               "Alarm",
               "報警",
               "アラーム");
    setMessage(154,
               "高级用户",
               "Advanced",
               "高級用戶",
               "高級ユーザー");
    setMessage(155,
               "初级用户",
               "Primary",
               "初級用戶",
               "普通ユーザー");
    setMessage(156,
               "未登录",
               "Unlogged",
               "未登錄",
               "ログインしていない");
    setMessage(157,
               "退格",
               "BS",
               "退格",
               "BS");
    setMessage(158,
               "小写",
               "Lower",
               "小寫",
               "小文字");
    setMessage(159,
               "大写",
               "Capital",
               "大寫",
               "大文字");
    setMessage(160,
               "系统参数文件错误，请还原\n参数组或联系供应商！",
               "System parameter file error, please \r\n restore parameter group \r\n or contact supplier",
               "系統參數檔錯誤，請還原\n參數組或聯繫供應商！",
               "システムパラメータファイルが間違っています。 \nパラメータグループを復元するか、\nベンダーに連絡してください！");
    // 161 and 162 name the two delays; the unit texts 214 (ms) and 220 (s) are separate entries,
    // so the labels themselves carry no unit.
    setMessage(161,
               "产品延时",
               "Proc DLY",
               "產品延時",
               "製品遅延");
    setMessage(162,
               "模具延时",
               "Mold DLY",
               "模具延時",
               "金型遅延");
    setMessage(163,
               "切换相机",
               "Switch C",
               "切換相機",
               "カメラ切替");
    // 164 and 165 reappear inside the record texts 237 and 238 as their own copies.
    setMessage(164,
               "曝光",
               "Exposure",
               "曝光",
               "露光");
    setMessage(165,
               "增益",
               "Gain",
               "增益",
               "ゲイン");
    setMessage(166,
               "预切断",
               "Pre-Cut",
               "預切斷",
               "事前遮断");
    setMessage(167,
               "重检次数",
               "Re-Mold",
               "重檢次數",
               "再検出回数");
    setMessage(168,
               "顶针脉冲",
               "Ejector P",
               "頂針脈衝",
               "エジェクタパルス");
    setMessage(169,
               "合模脉冲",
               "Clamp P",
               "合模脈衝",
               "型締めパルス");
    // 170 to 200 are option labels that the English writes out as phrases, with no line break in
    // any language; a longer replacement gets no wrap point from this table.
    setMessage(170,
               "启用密码",
               "Enable Password",
               "啟用密碼",
               "パスワード有効");
    setMessage(171,
               "修改密码",
               "Change PWD",
               "修改密碼",
               "PW変更");
    setMessage(172,
               "计数清零",
               "Reset Count",
               "計數歸零",
               "計数リセット");
    setMessage(173,
               "无",
               "None",
               "無",
               "なし");
    setMessage(174,
               "半自动",
               "Semiauto",
               "半自動",
               "半自動");
    setMessage(175,
               "启用产品检测",
               "Enable detection prod",
               "啟用產品檢測",
               "製品検出を有効にする");
    setMessage(176,
               "位移校正",
               "Motion correcte",
               "位移校正",
               "位置ずれ補正");
    setMessage(177,
               "产品模具参数相同",
               "Two same parameters",
               "產品模具參數相同",
               "製品・金型パラメータ共通");
    setMessage(178,
               "合模时切断顶针",
               "Cut ejector when clamping",
               "合模時切斷頂針",
               "型締め時にエジェクタを遮断");
    setMessage(179,
               "停止检测时禁止合模",
               "Stop clamping when stopping detection",
               "停止檢測時禁止合模",
               "検出停止時に型締め禁止");
    setMessage(180,
               "启用屏幕声音",
               "Enable screen sound",
               "啟用螢幕聲音",
               "画面の操作音を有効にする");
    setMessage(181,
               "最小斑点",
               "Min Spot",
               "最小斑點",
               "最小斑点");
    setMessage(182,
               "备份",
               "Backup",
               "備份",
               "バックアップ");
    setMessage(183,
               "还原",
               "Restore",
               "還原",
               "復元");
    setMessage(184,
               "删除",
               "Delete",
               "刪除",
               "削除");
    setMessage(185,
               "模板数量",
               "Temp number",
               "模板數量",
               "テンプレート数");
    setMessage(186,
               "NG记录数",
               "NG-Rec",
               "NG記錄數",
               "NG記録数");
    setMessage(187,
               "OK记录数",
               "OK-Rec",
               "OK記錄數",
               "OK記録数");
    setMessage(188,
               "放大倍数",
               "Amplify",
               "放大倍數",
               "増幅倍率");
    setMessage(189,
               "自动登出",
               "A-Logout",
               "自動登出",
               "自動ログアウト");
    setMessage(190,
               "产品NG时顶针脉冲，不报警",
               "Ejector pulse when NG in prod, don't' alarm",
               "產品NG時頂針脈衝，不報警",
               "製品NG時はエジェクタパルス、アラームなし");
    setMessage(191,
               "自动生成区域",
               "Automatic generate area",
               "自動產生區域",
               "領域を自動生成");
    setMessage(192,
               "产品检测不控制顶针信号",
               "No ejector signal control in prod",
               "產品檢測不控制頂針信號",
               "製品検出でエジェクタ信号を制御しない");
    setMessage(193,
               "模具OK后定时切断合模",
               "Cut the clamping at fixed time after mold ok",
               "模具OK後定時切斷合模",
               "金型OK後、一定時間で型締めを遮断");
    setMessage(194,
               "本模不检测需密码",
               "Don't detect this password protection",
               "本模不檢測需密碼",
               "「検出しない」のパスワード保護");
    setMessage(195,
               "打开安全门解除报警",
               "Open the safety door to lift the alarm",
               "打開安全門解除報警",
               "安全扉を開けてアラーム解除");
    setMessage(196,
               "启用缺陷检测算法",
               "Enable the defect detection algorithm",
               "啟用缺陷檢測演算法",
               "欠陥検出アルゴリズムを有効にする");
    setMessage(197,
               "启用斑点检测算法",
               "Enable the spot detection algorithm",
               "啟用斑點檢測演算法",
               "斑点検出アルゴリズムを有効にする");
    setMessage(198,
               "启用忽略区域算法",
               "Enable ignore area algorithm",
               "啟用忽略區域演算法",
               "無視領域アルゴリズムを有効にする");
    setMessage(199,
               "启用手动编辑定位区域",
               "Enable manually editing to locate area",
               "啟用手動編輯定位區域",
               "位置決め領域の手動編集を有効にする");
    setMessage(200,
               "显示全部参数",
               "Display all the parameters",
               "顯示全部參數",
               "全パラメータを表示");
    setMessage(201,
               "全部保存为测试图像",
               "Save all as test images",
               "全部儲存為測試影像",
               "すべてテスト画像として保存");
    setMessage(202,
               "OK和NG输出脉冲",
               "OK and NG output pulses",
               "OK和NG輸出脈衝",
               "OK・NG出力パルス");
    setMessage(203,
               "输入4用于",
               "Iuput 4 used for",
               "輸入4用於",
               "入力4の用途");
    // 204 and 211 begin with two blanks in every language; the blanks stay in the text, so a
    // caller that joins one after another text gets that spacing.
    setMessage(204,
               "  断开",
               "  Break",
               "  斷開",
               "  開");
    setMessage(205,
               "高级参数",
               "Advanced Param",
               "進階參數",
               "詳細パラメータ");
    setMessage(206,
               "操作记录",
               "Op-Record",
               "操作記錄",
               "操作記録");
    setMessage(207,
               "OK记录",
               "OK Record",
               "OK記錄",
               "OK記録");
    setMessage(208,
               "NG记录",
               "NG Record",
               "NG記錄",
               "NG記録");
    setMessage(209,
               "关机",
               "Shut Down",
               "關機",
               "シャットダウン");
    setMessage(210,
               "退出",
               "Exit",
               "離開",
               "終了");
    setMessage(211,
               "  闭合",
               "  Close",
               "  閉合",
               "  閉");
    // The arrow is a non-ASCII character inside a narrow literal, like the Chinese and Japanese
    // characters; its bytes reach setMessage as the source file's encoding stores them.
    setMessage(212,
               "实时↔模板",
               "Live↔Temp",
               "即時↔模板",
               "ライブ↔テンプレ");
    setMessage(213,
               "偏移量",
               "Offset",
               "偏移量",
               "オフセット");
    // The unit is its own entry in round brackets; 214 gives milliseconds and 220 seconds,
    // full-width brackets in the Chinese and Japanese texts.
    setMessage(214,
               "（单位：ms）",
               "(Unit: ms)",
               "（單位：ms）",
               "（単位：ms）");
    setMessage(215,
               "系统参数",
               "System Param",
               "系統參數",
               "システムパラメータ");
    setMessage(216,
               "OK记录",
               "OK Records",
               "OK記錄",
               "OK記録");
    setMessage(217,
               "NG记录 ",
               "NG Records ",
               "NG記錄 ",
               "NG記録 ");
    // Six slots with %5 written before %4. Since QString::arg fills the lowest marker left,
    // arg(1).arg("X").arg("Y").arg(100).arg(7).arg("Z") gives "camera 1 detection X Y  7 / 100
    // Z": the fourth value lands after the slash, the fifth before it. The runs of blanks are part
    // of the layout.
    setMessage(218,
               "相机%1 %2检测 %3  %5 / %4    %6",
               "camera %1 detection %2 %3  %5 / %4    %6",
               "相機%1 %2檢測 %3  %5 / %4    %6",
               "カメラ%1 %2検出 %3  %5 / %4    %6");
    setMessage(219,
               "延时",
               "Delay",
               "延時",
               "遅延");
    setMessage(220,
               "（单位：s）",
               "(Unit:s)",
               "（單位：s）",
               "（単位：s）");
    // One slot for the camera number; the English puts it after "C" with no blank, arg(2) giving
    // "Param C2".
    setMessage(221,
               "相机%1参数",
               "Param C%1",
               "相機%1參數",
               "カメラ%1パラメータ");
    setMessage(222,
               "NG重检次数",
               "NG Redetect Times",
               "NG重檢次數",
               "NG再検出回数");
    setMessage(223,
               "模板",
               "Template",
               "模板",
               "テンプレート");
    setMessage(224,
               "实时图像",
               "Live Image",
               "即時影像",
               "ライブ画像");
    setMessage(225,
               "密码设置",
               "Password Settings",
               "密碼設定",
               "パスワード設定");
    setMessage(226,
               "新密码：",
               "New:",
               "新密碼：",
               "新パスワード：");
    setMessage(227,
               "确认：",
               "Confirm:",
               "確認：",
               "確認：");
    setMessage(228,
               "功能设置",
               "Function Settings",
               "功能設定",
               "機能設定");
    setMessage(229,
               "高级参数",
               "Advanced Param",
               "進階參數",
               "詳細パラメータ");
    setMessage(230,
               "最大图像数",
               "The Maximum Images",
               "最大影像數",
               "最大画像数");
    setMessage(231,
               "高级功能设置",
               "Advanced Func Settings",
               "進階功能設定",
               "詳細機能設定");
    setMessage(232,
               "警告：检测算法未启用，\n请重新设置！",
               "Warning: Detection algorithm is not \r\n enabled, please reset!",
               "警告：檢測演算法未啟用，\n請重新設定！",
               "警告：検出アルゴリズムが\n有効ではありません。再設定してください！");
    // The rule between the two delays is only stated in this text; nothing in this function
    // compares delays.
    setMessage(233,
               "警告：产品检测延时\n不能大于模具\n检测延时！",
               "Warning:The product detection delay \r\n can not longer than the mold \r\n detection delay!",
               "警告：產品檢測延時\n不能大於模具\n檢測延時！",
               "警告：製品検出の遅延は\n金型検出の遅延より\n長くできません！");
    setMessage(234,
               "是否保存\n系统参数？",
               "Whether to save the system \r\n parameter?",
               "是否儲存\n系統參數？",
               "システムパラメータを\n保存しますか？");
    setMessage(235,
               "修改系统参数",
               "Modify the system parameters",
               "修改系統參數",
               "システムパラメータ変更");
    // Three slots: what is detected, the old and the new delay. arg("X").arg(100).arg(200) gives
    // "，X检测延时由100改为200" in Chinese; the leading comma lets it follow other record pieces.
    setMessage(236,
               "，%1检测延时由%2改为%3",
               ", The time delay for detection %1is changed from %2 to %3",
               "，%1檢測延時由%2改為%3",
               "、%1検出の遅延を%2から%3に変更");
    // Camera, old and new exposure, then a trailing blank in every language, so a following piece
    // is separated.
    setMessage(237,
               "，相机%1的曝光时间由%2改为%3 ",
               ", The exposure time of camera %1is changed from %2 to %3 ",
               "，相機%1的曝光時間由%2改為%3 ",
               "、カメラ%1の露光時間を%2から%3に変更 ");
    setMessage(238,
               "，相机%1的增益由%2改为%3",
               ", The gain of camera %1 is changed from %2 to %3",
               "，相機%1的增益由%2改為%3",
               "、カメラ%1のゲインを%2から%3に変更");
    setMessage(239,
               "，%1检测自动重检次数由%2改为%3",
               ", The automatic redetecting times for detection %1 is changed from %2 to %3",
               "，%1檢測自動重檢次數由%2改為%3",
               "、%1検出の自動再検出回数を%2から%3に変更");
    // One slot and a trailing blank; the new value is not a slot here and has to be joined after
    // the text.
    setMessage(240,
               "，%1改为 ",
               ", %1 is changed to ",
               "，%1改為 ",
               "、%1→ ");
    setMessage(241,
               "清晰度",
               "Clarity",
               "清晰度",
               "シャープネス");
    setMessage(242,
               "对比度",
               "Truth",
               "對比度",
               "コントラスト");
    setMessage(243,
               "熄屏时间",
               "Scr Off",
               "螢幕關閉時間",
               "画面オフ時間");
    setMessage(244,
               "速度",
               "Speed",
               "速度",
               "速度");
    // The general form of the change pieces: %1 names what changed, %2 the old value and %3 the
    // new one, comma first like 85 to 98.
    setMessage(245,
               "，%1由%2改为%3",
               ", %1 is changed from %2 to %3",
               "，%1由%2改為%3",
               "、%1を%2から%3に変更");
    setMessage(246,
               "，相机%1的清晰度由%2改为%3 ",
               ", the clarity of camera %1 is changed from %2 to %3 ",
               "，相機%1的清晰度由%2改為%3 ",
               "、カメラ%1のシャープネスを%2から%3に変更 ");
    setMessage(247,
               "，相机%1的对比度由%2改为%3",
               ", the truth of camera %1 is changed from %2 to %3",
               "，相機%1的對比度由%2改為%3",
               "、カメラ%1のコントラストを%2から%3に変更");
    setMessage(248,
               "相机已恢复，请重新检测！",
               "Cameras recovery, please re-detect!",
               "相機已恢復，請重新檢測！",
               "カメラが復旧しました。再検出してください！");
    setMessage(249,
               "，密码已修改",
               ", the password has been modified",
               "，密碼已修改",
               "、パスワードを変更しました");
    // 250 and 251 are an on/off pair and 252 and 253 an allow/prohibit pair; each word is its own
    // entry.
    setMessage(250,
               "启用",
               "active",
               "啟用",
               "有効");
    setMessage(251,
               "禁用",
               "deactive",
               "停用",
               "無効");
    setMessage(252,
               "禁止合模",
               "Prohibit to clamp",
               "禁止合模",
               "型締め禁止");
    setMessage(253,
               "允许合模",
               "Allow to clamp",
               "允許合模",
               "型締め許可");
    setMessage(254,
               "显示出厂参数",
               "Display factory param",
               "顯示出廠參數",
               "工場パラメータを表示");
    setMessage(255,
               "计数已清零",
               "The count has been cleared",
               "計數已歸零",
               "カウントをクリアしました");
    // Same wording as 180 except for the English capitals; the two are separate entries.
    setMessage(256,
               "启用屏幕声音",
               "Enable Screen Sound",
               "啟用螢幕聲音",
               "画面の操作音を有効にする");
    setMessage(257,
               "触摸屏参数异常，\n系统已自动修复！\n请重新启动！",
               "The touch screen parameter is abnormal \r\nand the system is automatically\r\n repaired! Please reboot!",
               "觸控式螢幕參數異常，\n系統已自動修復！\n請重新開機！",
               "タッチパネルのパラメータが異常です。\nシステムが自動修復しました。\n再起動してください！");
    // The limit 1 is written into the texts as a digit, not filled through a slot.
    setMessage(258,
               "警告：最大模板\n数量为1，操作失败！",
               "Warning: The maximum template \r\n number is 1, operation failed!",
               "警告：最大模板\n數量為1，操作失敗！",
               "警告：最大テンプレート数が\n1のため、操作できません！");
    setMessage(259,
               "输入输出设置",
               "Input Output Settings",
               "輸入輸出設定",
               "入出力設定");
    setMessage(260,
               "相机参数",
               "Camera param",
               "相機參數",
               "カメラパラメータ");
    setMessage(261,
               "参数组",
               "Parameter Group",
               "參數組",
               "パラメータグループ");
    setMessage(262,
               "网络参数",
               "Network Param",
               "網路參數",
               "ネットワーク設定");
    // Short names of the two detections; the same words return inside longer entries such as 131,
    // 132 and 177 as separate copies.
    setMessage(263,
               "成品",
               "Prod",
               "產品",
               "製品");
    setMessage(264,
               "模腔",
               "Mold",
               "模具",
               "金型");
    setMessage(265,
               "安全门触发检测",
               "Safety door trigger detection",
               "安全門觸發檢測",
               "安全扉トリガで検出");
    setMessage(266,
               "输入输出",
               "Input output",
               "輸入輸出",
               "入出力");
    setMessage(267,
               "系统参数",
               "System Param",
               "系統參數",
               "システムパラメータ");
    setMessage(268,
               "是否检查模板",
               "Whether to check the template",
               "是否檢查模板",
               "テンプレートを確認するか");
    setMessage(269,
               "IO端口",
               "IO Port",
               "IO埠",
               "IOポート");
    setMessage(270,
               "彩色相机按彩色处理",
               "Color camera instead of monochrome",
               "彩色相機以彩色處理",
               "カラーカメラをカラーで処理");
    setMessage(271,
               "用灰度通道代替彩色",
               "Gray channel instead of color",
               "以灰階通道取代彩色",
               "カラーの代わりにグレーチャンネル");
    setMessage(272,
               "显示手动拍照",
               "Display manual snapshot",
               "顯示手動拍照",
               "手動撮影ボタンを表示");
    // 273, 274, 275 and 281 label initial states; each is its own entry with no slot, so the
    // output number is part of the fixed text.
    setMessage(273,
               "输出1初始状态",
               "Output 1 initial state",
               "輸出1初始狀態",
               "出力1初期状態");
    setMessage(274,
               "输出2初始状态",
               "Output 2 initial state",
               "輸出2初始狀態",
               "出力2初期状態");
    setMessage(275,
               "报警初始状态",
               "Alarm initial state",
               "報警初始狀態",
               "アラーム初期状態");
    // Both notes only tell the user a restart is needed; nothing in this function triggers one.
    setMessage(276,
               "注意：修改最大模板数\n或记录图片数\n需重启才能生效！",
               "Note: The change of maximum number\r\nof template or record picture need\r\nto restart to take effect!",
               "注意：修改最大模板數\n或記錄圖片數\n需重新開機才能生效！",
               "注意：最大テンプレート数や\n記録画像数の変更は\n再起動後に有効になります！");
    setMessage(277,
               "注意：参数修改\n需重启才能生效！",
               "Note: The modification of parameter\r\n need to restart to take effect!",
               "注意：參數修改\n需重新開機才能生效！",
               "注意：パラメータの変更は\n再起動後に有効になります！");
    setMessage(278,
               "警告：密码为空，\n请确认输入！",
               "Warning: Password is empty, \r\n please confirm the input!",
               "警告：密碼為空，\n請確認輸入！",
               "警告：パスワードが空です。\n入力を確認してください！");
    setMessage(279,
               "密码已修改！",
               "Password is changed!",
               "密碼已修改！",
               "パスワードを変更しました！");
    setMessage(280,
               "两次密码不一致，\n请重新输入！",
               "Two password is not consistent, \r\n please input again!",
               "兩次密碼不一致，\n請重新輸入！",
               "2つのパスワードが一致しません。\n再入力してください！");
    setMessage(281,
               "输出4初始状态",
               "Output 4 initial state",
               "輸出4初始狀態",
               "出力4初期状態");
    setMessage(282,
               "参数组名称为空，\n请确认输入！",
               "The parameter group name is empty, \r\n please confirm the input!",
               "參數組名稱為空，\n請確認輸入！",
               "パラメータグループ名が空です。\n入力を確認してください！");
    setMessage(283,
               "确定建立\n参数组备份？",
               "Be sure to set up a \r\nparameter group backup?",
               "確定建立\n參數組備份？",
               "パラメータグループの\nバックアップを作成しますか？");
    setMessage(284,
               "参数组名称已存在，\n是否覆盖？",
               "Parameter group name already exists, \r\n do you want to cover?",
               "參數組名稱已存在，\n是否覆蓋？",
               "パラメータグループ名が既に存在します。\n上書きしますか？");
    setMessage(285,
               "确定还原此参数组\n并重启？",
               "Be sure to restore this parameter group \r\n and restart?",
               "確定還原此參數組\n並重新開機？",
               "このパラメータグループを復元して\n再起動しますか？");
    // One slot, the name of the parameter group restored; arg("A") gives "参数组还原为A" in Chinese.
    setMessage(286,
               "参数组还原为%1",
               "Restore the parameter group to %1",
               "參數組還原為%1",
               "パラメータグループを%1に復元");
    setMessage(287,
               "确定删除此\n参数组？",
               "Be sure to delete this parameter \r\n group?",
               "確定刪除此\n參數組？",
               "このパラメータグループを\n削除しますか？");
    // 288 to 290 are three single column titles, one per entry.
    setMessage(288,
               "时间",
               "Time",
               "時間",
               "時刻");
    setMessage(289,
               "用户",
               "User",
               "使用者",
               "ユーザー");
    setMessage(290,
               "操作内容",
               "Operation content",
               "操作內容",
               "操作内容");
    setMessage(291,
               "确定关闭电源？",
               "Be sure to turn off the power?",
               "確定關閉電源？",
               "電源を切りますか？");
    // The trailing blank stays in the text, as in 141 and 142, so a piece joined after it is
    // separated.
    setMessage(292,
               "手动关闭电源 ",
               "Turning the power off Manually ",
               "手動關閉電源 ",
               "手動で電源オフ ");
    setMessage(293,
               "是否重启系统？",
               "Whether to restart the system?",
               "是否重新開機？",
               "システムを再起動しますか？");
    setMessage(294,
               "确定退出监控系统？ ",
               "Be sure to exit the monitor system? ",
               "確定離開監控系統？ ",
               "監視システムを終了しますか？ ");
    setMessage(295,
               "手动退出监控系统",
               "Exiting monitor system Manually",
               "手動離開監控系統",
               "手動で監視システムを終了");
    setMessage(296,
               "请点击“确定”退出！",
               "Please click on \"OK\" to exit!",
               "請點擊「確定」離開！",
               "「確定」を押して終了してください！");
    setMessage(297,
               "确定清除\n系统操作记录？",
               "Be sure to clear the \r\nsystem operation record?",
               "確定清除\n系統操作記錄？",
               "システム操作記録を\n消去しますか？");
    setMessage(298,
               "手动清除系统操作记录",
               "Clear system operation record Manually",
               "手動清除系統操作記錄",
               "手動でシステム操作記録を消去");
    setMessage(299,
               "完整显示",
               "Completely D",
               "完整顯示",
               "完全表示");
    setMessage(300,
               "简易显示",
               "Simplely D",
               "簡易顯示",
               "簡易表示");
    // 301 to 307 are very short in English, three to six letters ("Clmp", "Thim", "Alrm"); they
    // are separate from the long forms such as 16 and 146, so shortening these leaves those
    // unchanged.
    setMessage(301,
               "开模",
               "Open",
               "開模",
               "型開");
    setMessage(302,
               "安全门",
               "Safety",
               "安全門",
               "安全扉");
    setMessage(303,
               "顶针退",
               "Back",
               "頂針退",
               "後退");
    setMessage(304,
               "保留",
               "RSV",
               "保留",
               "予備");
    setMessage(305,
               "合模",
               "Clmp",
               "合模",
               "型締め");
    setMessage(306,
               "顶针",
               "Thim",
               "頂針",
               "エジェクタ");
    // The last call; the alarm word appears three times in this range, in 146, 152 and here, each
    // with its own English form.
    setMessage(307,
               "报警",
               "Alrm",
               "報警",
               "アラーム");
}
