// The setup screens reach the main window only through its small interface:
// none of their files includes the main window's own header, so the monitor
// and setup layers do not include each other.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

class TestSetupLayer : public QObject {
    Q_OBJECT
private slots:
    void noMainWindowHeader()
    {
        QDir dir(QStringLiteral(MP_SOURCE_DIR "/setup"));
        const QStringList files = dir.entryList({"*.h", "*.cpp"}, QDir::Files);
        QVERIFY(files.contains("drawroiwidget.cpp"));
        const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*[\"<]mojuwizard\\.h[\">]"),
                                         QRegularExpression::MultilineOption);
        QStringList offenders;
        for (const QString& name : files) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            if (include.match(QString::fromUtf8(f.readAll())).hasMatch())
                offenders << name;
        }
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(' ')));
    }
};

QTEST_APPLESS_MAIN(TestSetupLayer)
#include "tst_setuplayer.moc"
