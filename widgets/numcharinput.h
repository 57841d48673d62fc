#pragma once
// The shared on-screen character keyboard (785 x 295): a digit row and three
// rows that show lower-case letters, upper-case letters or symbols. Every
// opening starts on lower case.
#include <QWidget>

class QButtonGroup;
class ColorButton;

class NumCharInput : public QWidget {
    Q_OBJECT
public:
    enum Page { Lower, Upper, Symbols };

    explicit NumCharInput(QWidget* parent = nullptr);
    ~NumCharInput() override;

    Page page() const { return m_page; }
    ColorButton* charKey(int id) const;
    ColorButton* pageKey() const { return m_pageKey; }
    ColorButton* capsKey() const { return m_capsKey; }
    ColorButton* backspaceKey() const { return m_bs; }
    ColorButton* confirmKey() const { return m_confirm; }

public slots:
    void SlotChgChar_Punc();
    void setContent(int id);
    void eraseContent();
    void HideUpdate();
    void SlotCap();

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void showPage(Page page);

    QButtonGroup* m_group;
    ColorButton* m_pageKey;
    ColorButton* m_capsKey;
    ColorButton* m_bs;
    ColorButton* m_confirm;
    Page m_page = Lower;
};

extern NumCharInput* gpNumCharPad;
