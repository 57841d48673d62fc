#pragma once
// The toolkit's drop-down: no keyboard focus, a list-view popup, and
// clicked() on every press.
#include <QComboBox>

class QListView;

class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent = nullptr);

    void setItemWidth(int width);
    // Replaces the whole style sheet with the item-height rule.
    void setItemHeight(int height);
    QListView* listView() const { return m_view; }

signals:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QListView* m_view;
};
