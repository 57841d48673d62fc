/*
 * Lays out four QLineEdits of up to three characters, sharing one 0-255 integer validator,
 * separated by white dot labels. Every field change emits sigChangeStr with the whole address. A
 * filter on the widget and on each field turns a typed '.' into a Tab sent to the widget.
 */
#include "ipaddressedite.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

IPAddressEdite::IPAddressEdite(QWidget* parent) : QWidget(parent)
{
    installEventFilter(this);
    auto* validator = new QIntValidator(0, 255, this);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            auto* dot = new QLabel(".", this);
            dot->setAlignment(Qt::AlignCenter);
            dot->setFixedWidth(20);
            dot->setStyleSheet("color:white;font-size:38px;");
            row->addWidget(dot);
        }
        m_fields[i] = new QLineEdit(this);
        m_fields[i]->setAlignment(Qt::AlignCenter);
        m_fields[i]->setMaxLength(3);
        m_fields[i]->setValidator(validator);
        m_fields[i]->installEventFilter(this);
        connect(m_fields[i], &QLineEdit::textChanged, this, [this] { emit sigChangeStr(getAddress()); });
        row->addWidget(m_fields[i]);
    }
}

void IPAddressEdite::setReadOnly(bool readOnly)
{
    for (QLineEdit* f : m_fields)
        f->setReadOnly(readOnly);
}

QString IPAddressEdite::getAddress() const
{
    QStringList parts;
    for (QLineEdit* f : m_fields)
        parts << (f->text().isEmpty() ? QStringLiteral("0") : f->text());
    return parts.join('.');
}

// Empty pieces are skipped first, so "10..0.0.1" still fills the four fields as 10, 0, 0 and 1.
void IPAddressEdite::setAddress(QString address)
{
    QStringList parts = address.split('.', Qt::SkipEmptyParts);
    if (parts.size() != 4)
        parts = QStringList{"0", "0", "0", "0"};
    for (int i = 0; i < 4; ++i)
        m_fields[i]->setText(parts[i]);
}

bool IPAddressEdite::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Period) {
        // The synthetic key is a Tab, so the filter does not react to it again; the period itself
        // is not consumed and goes on to its field.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(this, &tab);
    }
    return QWidget::eventFilter(watched, e);
}
