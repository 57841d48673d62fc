#include "main.h"
#include "messagetable.h"

// Messages from 617 on: the texts the panel added to the table later (the
// warnings and failures its own checks tell the operator). New messages go
// at the end, so that the numbers and names in use stay.
void fillMessages617on()
{
    // Something kept for the disk waits in memory (a slow disk): told once
    // when it has waited too long, and again when it is written.
    setMessage(617, "%1 已超过 %2 秒未写入磁盘：%3 项只保存在内存中，断电将丢失。", "%1 not written to the disk for over %2 s: %3 item(s) held in memory only, lost if the power fails.", "%1 已超過 %2 秒未寫入磁碟：%3 項只保存在記憶體中，斷電將遺失。", "%1 が %2 秒以上ディスクに書き込まれていません：%3 件はメモリにのみ保持され、停電すると失われます。");
    setMessage(618, "%1 已写入磁盘，没有丢失。", "%1 written to the disk again: nothing was lost.", "%1 已寫入磁碟，沒有遺失。", "%1 はディスクに書き込まれました。失われたものはありません。");
    setMessage(619, "结果统计", "Result statistics", "結果統計", "結果統計");
    setMessage(620, "操作记录", "Operation records", "操作記錄", "操作記録");
    setMessage(621, "温度记录", "Temperature history", "溫度記錄", "温度履歴");

    setMessage(622,
               "相机%1：%2号检测没有可判断的区域，\n该检测判为NG！",
               "Camera %1, stage %2: no region to judge, \r\nthe stage is NG!",
               "相機%1：%2號檢測沒有可判斷的區域，\n該檢測判為NG！",
               "カメラ%1：%2番検出には\n判定するエリアがありません。\nこの検出はNGです！");
    setMessage(623,
               "出厂设置文件不存在，\n系统未改变！",
               "The factory set is missing, \r\nnothing was changed!",
               "出廠設定檔案不存在，\n系統未改變！",
               "工場出荷設定ファイルがありません。\n何も変更していません！");
    setMessage(624,
               "出厂设置文件复制失败，\n系统未改变！",
               "The factory set could not be copied, \r\nnothing was changed!",
               "出廠設定檔案複製失敗，\n系統未改變！",
               "工場出荷設定ファイルを\nコピーできませんでした。\n何も変更していません！");
    setMessage(625,
               "系统参数保存失败，\n参数未改变！",
               "Saving the system parameters failed, \r\nnothing was changed!",
               "系統參數儲存失敗，\n參數未改變！",
               "システムパラメータを\n保存できませんでした。\n何も変更していません！");
    setMessage(626,
               "未设置更新服务器：\n请在程序目录的 updateserver.txt 中\n写入服务器地址！",
               "No update server is set: \r\nwrite its address into updateserver.txt \r\nin the program folder!",
               "未設定更新伺服器：\n請在程式目錄的 updateserver.txt 中\n寫入伺服器位址！",
               "更新サーバーが設定されていません。\nプログラムフォルダの updateserver.txt に\nサーバーのアドレスを書いてください！");
}
