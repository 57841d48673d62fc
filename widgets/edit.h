#pragma once
// The touch entry field. Touching it makes it the keypad target and opens the
// shared numeric keypad (gpNumPad) or, with flag 0x2, the character keyboard
// (gpNumCharPad) next to it; the pad's keys then act on it.
#include <QLineEdit>
#include <QList>
#include <QPointer>

class Edit : public QLineEdit {
    Q_OBJECT
public:
    enum Flag {
        Keyboard = 0x2,        // takes text: the character keyboard opens
        PadInGrandparent = 0x8,
        PadInGreatGrandparent = 0x10,
    };
    // Flags in use: 5 password, 6 text on the keyboard, 9 inner numeric edit.
    // style 1 gives the toolkit's line-edit look.
    explicit Edit(int flags, QWidget* parent = nullptr, int style = 0);
    ~Edit() override;

    int flags() const { return m_flags; }
    // Clamping range of a numeric text; active only while neither bound is -1.
    // Takes effect at the next text change.
    void setRange(int min, int max);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }

    // The text as an integer, kept within the range while one is active (a
    // number still being typed may lie outside it).
    int value() const;
    double valueToDouble() const;
    void setValue(int v);
    void setValue(double v);
    void init();

    // The keypad's entry points: a key adds its first character (replacing the
    // text when `replace`); backspace drops the last one and sets `emptied`
    // once the text is empty.
    virtual void addValue(QString key, bool replace);
    virtual void deleteValue(bool& emptied);

    // Places and shows the pad this field asks for (as a touch release does).
    void openPad();
    // Controls the operator needs while typing into this field (a group
    // name's Backup, Restore and Delete): the pad opens where it covers none
    // of them.
    void setPadKeepsClear(const QList<QWidget*>& controls);
    QList<QWidget*> padKeepsClear() const;

    // An entry typed on a pad: the digits are shown as typed, and the range
    // is applied once, when the entry ends (confirm, leaving the field, or
    // another field taking the pad).
    bool isTyping() const { return m_typing; }
    void finishEntry();
    // The range the keypad shows while this field is typed into, "min - max";
    // empty when the field has none.
    virtual QString entryRange() const;

signals:
    void sig_Dot();

public slots:
    void SlotRange(QString text);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool rangeActive() const { return m_min != -1 && m_max != -1; }
    // A pad opens for this field.
    virtual void beginEntry() { m_typing = true; }
    // The entry ends: applies the range to what was typed.
    virtual void applyEntry();

private:
    QList<QPointer<QWidget>> m_keptClear;
    int m_flags;
    int m_min = -1;
    int m_max = -1;
    bool m_typing = false;
};
