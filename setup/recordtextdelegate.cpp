/*
 * Swaps the fixed stored prefix of a record for the current language's prefix when the record is
 * displayed; the stored text and the rest of the record are left unchanged.
 */
#include "recordtextdelegate.h"

#include "main.h"

QString RecordTextDelegate::shown(const QString& stored)
{
    static const QString kStored = QStringLiteral("Save SN ");
    static const char* const kShown[4] = {"保存序列号 ", "Save SN ", "儲存序號 ", "シリアル番号保存 "};
    if (!stored.startsWith(kStored))
        return stored;
    // A gLan value outside 0..3 falls back to index 1.
    const int lan = gLan >= 0 && gLan < 4 ? gLan : 1;
    return QString::fromUtf8(kShown[lan]) + stored.mid(kStored.size());
}

QString RecordTextDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    if (value.userType() == QMetaType::QString)
        return shown(value.toString());
    return QStyledItemDelegate::displayText(value, locale);
}
