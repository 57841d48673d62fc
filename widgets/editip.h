#pragma once
// An IPv4 address editor: a title and four octet fields (0 to 255) joined by
// dots; a '.' typed in an octet moves on to the next one.
#include <QWidget>

class Edit;
class QHBoxLayout;
class QLabel;

class EditIP : public QWidget {
    Q_OBJECT
public:
    EditIP(const QString& title, QWidget* parent = nullptr);

    // The four octets joined by '.'; an empty or non-numeric octet reads "0".
    QString getAddress();
    // The four octets' texts as typed, joined by '.'.
    QString enteredText() const;
    // Every octet empty or a decimal number 0-255: what getAddress returns
    // is then what was typed (an empty octet meaning 0).
    bool isWellFormed() const;
    // Types the address character by character into the octets; an octet
    // that receives nothing keeps its text.
    void setAddress(const QString& address);
    void setTitleColor(const QColor& colour);
    void setGeometry(int x, int y, int w, int h);
    Edit* octet(int i) const { return m_octets[i]; }

    // The title's place, left of the octets: a title that does not fit at
    // 30 px is wrapped and written smaller, down to kSmallestTitle.
    static constexpr int kTitleWidth = 160;
    static constexpr int kTitleHeight = 80;
    static constexpr int kTitlePixels = 30;
    static constexpr int kSmallestTitle = 13;
    static constexpr int kTitleFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
    static int titlePixelSize(const QString& title);

signals:
    void textchange(QString curtext);

public slots:
    void SlotPressDot_0();
    void SlotPressDot_1();
    void SlotPressDot_2();

private:
    void moveToOctet(int i);

    QColor m_titleColour;
    QLabel* m_title;
    Edit* m_octets[4];
    QLabel* m_dots[3];
    QHBoxLayout* m_row;
    QString m_address;
};
