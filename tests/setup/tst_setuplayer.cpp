// The setup screens reach the main window only through its small interface:
// none of their files includes the main window's own header, so the monitor
// and setup layers do not include each other.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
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

    // No file of a folder includes a header that lives in a folder above it:
    // the camera views reach the main window and the setup screens only
    // through the interfaces below them.
    void noHeaderFromAbove_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("above");
        QTest::newRow("monitor") << "monitor" << QStringList{"setup", "mainwindow"};
        QTest::newRow("setup") << "setup" << QStringList{"mainwindow"};
    }

    void noHeaderFromAbove()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, above);
        QSet<QString> forbidden;
        for (const QString& a : above) {
            const QStringList headers = QDir(QStringLiteral(MP_SOURCE_DIR "/") + a).entryList({"*.h"}, QDir::Files);
            QVERIFY2(!headers.isEmpty(), qPrintable(a));
            for (const QString& h : headers)
                forbidden.insert(h);
        }
        const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""),
                                         QRegularExpression::MultilineOption);
        QDir dir(QStringLiteral(MP_SOURCE_DIR "/") + folder);
        QStringList offenders;
        for (const QString& name : dir.entryList({"*.h", "*.cpp"}, QDir::Files)) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            auto it = include.globalMatch(QString::fromUtf8(f.readAll()));
            while (it.hasNext()) {
                const QString header = it.next().captured(1);
                if (forbidden.contains(header.section('/', -1)))
                    offenders << name + "->" + header;
            }
        }
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(' ')));
    }
};

QTEST_APPLESS_MAIN(TestSetupLayer)
#include "tst_setuplayer.moc"
