/*
 * Returns the current language's version of a SetupTexts::Text by indexing a static table with the
 * enum value and gLan.
 */
#include "setuptexts.h"

#include "main.h"

namespace SetupTexts {

QString text(Text t)
{
    // The rows follow the enum's declaration order, so a new enumerator needs a row at the same
    // position. The columns follow gLan values 0 to 3. Rows containing %1 are completed by the
    // caller with arg(). The second column breaks lines with \r\n, while the other columns use \n.
    static const char* const table[][4] = {
        {"参数组名称只能包含字母、数字、\n“_”“-”“.”，且不能以“.”开头！",
         "The group name may only hold letters, digits, \r\n\"_\", \"-\" and \".\", and not begin with \".\"!",
         "參數組名稱只能包含字母、數字、\n「_」「-」「.」，且不能以「.」開頭！",
         "グループ名には文字、数字、\n「_」「-」「.」のみ使用でき、「.」で始められません！"},
        {"出厂参数组“default”\n不能删除！", "The factory group \"default\" \r\ncannot be deleted!",
         "出廠參數組「default」\n不能刪除！", "工場出荷グループ「default」は\n削除できません！"},
        {"正在使用的参数组\n不能删除！", "The parameter group in use \r\ncannot be deleted!", "正在使用的參數組\n不能刪除！",
         "使用中のパラメータグループは\n削除できません！"},
        {"参数组备份失败，参数组未改变：\n%1", "The group backup failed, the group is unchanged:\r\n%1",
         "參數組備份失敗，參數組未改變：\n%1", "バックアップに失敗しました（変更なし）：\n%1"},
        {"参数组无法还原，参数未改变：\n%1", "The group cannot be restored, nothing was changed:\r\n%1",
         "參數組無法還原，參數未改變：\n%1", "グループを復元できません（変更なし）：\n%1"},
        {"数据导出失败！\n已删除U盘上不完整的副本，\n面板文件未改变。",
         "Exporting the data failed!\r\nThe incomplete copy was removed from the USB disk,\r\nthe panel's files are unchanged.",
         "資料匯出失敗！\n已刪除USB隨身碟上不完整的副本，\n面板檔案未改變。",
         "データのエクスポートに失敗しました。\nUSBメモリの不完全なコピーは削除しました。\nパネルのファイルは変わっていません。"},
        {"数据导出失败！\nU盘上不完整的副本\n%1 未能删除，\n面板文件未改变。",
         "Export failed: the incomplete copy\r\n%1\r\nis still on the USB disk;\r\nthe panel's files are unchanged.",
         "資料匯出失敗！\nUSB隨身碟上不完整的副本\n%1 未能刪除，\n面板檔案未改變。",
         "エクスポートに失敗しました。\n不完全なコピー %1 が\nUSBメモリに残っています。\nパネルのファイルは変わっていません。"},
        {"程序更新失败：\n无法把更新包复制到面板。\n面板未改变，不会重启。",
         "Updating the program failed:\r\nthe package could not be copied.\r\nNothing was changed, no restart.",
         "程式更新失敗：\n無法將更新包複製到面板。\n面板未改變，不會重新開機。",
         "プログラムを更新できませんでした。\n更新パッケージをコピーできません。\n何も変更せず、再起動しません。"},
        {"模拟相机运行中，\n不能调整相机顺序！", "Simulated cameras stand in, \r\nthe order cannot be changed!",
         "模擬相機運行中，\n不能調整相機順序！", "シミュレーションカメラ使用中のため、\n順序は変更できません！"},
    };
    // A gLan value outside 0..3 falls back to column 1, as RecordTextDelegate does. `t` must be
    // one of the enumerators, since it indexes the table directly.
    const int lan = gLan >= 0 && gLan < 4 ? gLan : 1;
    return QString::fromUtf8(table[t][lan]);
}

} // namespace SetupTexts
