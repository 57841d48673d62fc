#pragma once
// An IPv4 address editor of four plain octet fields.
#include <QWidget>

class QLineEdit;

class IPAddressEdite : public QWidget {
    Q_OBJECT
public:
    explicit IPAddressEdite(QWidget* parent = nullptr);

    void setReadOnly(bool readOnly);
    // The four fields joined by '.'; an empty field reads "0".
    QString getAddress() const;
    // Exactly four dot-separated numbers fill the fields; anything else gives 0.0.0.0.
    void setAddress(QString address);
    QLineEdit* field(int i) const { return m_fields[i]; }

signals:
    void sigChangeStr(QString text);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QLineEdit* m_fields[4];
};
