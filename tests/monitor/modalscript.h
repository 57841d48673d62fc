#pragma once
// Answers every modal box in turn from a script (true YES, false NO) and
// keeps the texts asked; boxes beyond the script are answered NO.
#include "choosebox.h"
#include "warnbox.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace panel {

class ModalScript : public QObject {
public:
    explicit ModalScript(QList<bool> answers) : script(std::move(answers))
    {
        connect(&poll, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            QString text;
            if (box == gpChooseBox)
                text = gpChooseBox->text();
            else if (box == gpWarnBox)
                text = gpWarnBox->text();
            asked << text;
            const bool yes = script.isEmpty() ? false : script.takeFirst();
            yes ? box->accept() : box->reject();
        });
        poll.start(5);
    }
    QStringList asked;

private:
    QList<bool> script;
    QTimer poll;
};

} // namespace panel
