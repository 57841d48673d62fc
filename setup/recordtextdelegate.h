#pragma once
// The record table's text column as the operator reads it: records that are
// stored in one fixed wording ("Save SN %1: %2", written the same in every
// language so that peers and old databases read alike) are shown in the
// current language; every other record is shown as stored.
#include <QStyledItemDelegate>

class RecordTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The text shown for a stored record in the current language.
    static QString shown(const QString& stored);

    QString displayText(const QVariant& value, const QLocale& locale) const override;
};
