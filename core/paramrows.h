#pragma once
// Layout of the parameter record in table sysparam of "PARAM.db": 21 rows whose
// values are texts of space-separated signed decimals (the row "password" holds
// the password text itself). Each row lists the fields it carries, in order.
#include <QString>
#include <QVector>

class WizardPara;

namespace ParamRows {

// Special positions of a row besides plain field numbers.
constexpr int kSpare = -1;    // read into field 180 (last one wins), written from it
constexpr int kLanguage = -2; // the process language gLan
constexpr int kMode = -3;     // field 169 when loaded, field 170 when saved

struct Row {
    QString name;
    QVector<int> positions; // empty for the password row
    bool isPassword() const { return positions.isEmpty(); }
};

// The 21 rows in the order in which they are saved.
const QVector<Row>& rows();
// The same rows in the order in which they are loaded.
const QVector<const Row*>& loadOrder();
const Row* find(const QString& name);

// The stored text of a numeric row: decimals separated by single spaces.
QString format(const Row& row, const WizardPara& p, int language);
// Reads a stored text into the row's fields. Numbers are read as a Qt text
// stream reads an int (optional sign; "0x", "0b" and a leading "0" select
// bases 16, 2 and 8). From the first missing or unreadable number on, the
// row's remaining fields become 0; surplus numbers are ignored.
void parse(const Row& row, const QString& text, WizardPara& p, int& language);

// Rows recreated with these values when the load finds them missing.
bool recreatedAtLoad(const QString& name);
QString recreatedValue(const QString& name);

} // namespace ParamRows
