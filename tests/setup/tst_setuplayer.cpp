// The setup screens reach the main window only through its small interface:
// none of their files includes the main window's own header, so the monitor
// and setup layers do not include each other.
#include <QDir>
#include <QFile>
#include <QMap>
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
        QStringList offenders;
        for (const Include& i : includesOf(folder)) {
            QVERIFY2(i.header != kUnreadable, qPrintable(i.file));
            if (forbidden.contains(i.header.section('/', -1)))
                offenders << i.file + "->" + i.header;
        }
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(' ')));
    }

    // Every folder against the layer table of the README, which the next
    // developer reads: its includes and the libraries it links name only the
    // folders the table allows it (its own layer's neighbours not included).
    void everyFolderKeepsItsLayer_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("allowed");
        const QMap<QString, QStringList> table = layerTable();
        QCOMPARE(table.size(), 13);
        for (auto it = table.begin(); it != table.end(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.key() << it.value();
    }

    void everyFolderKeepsItsLayer()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, allowed);
        const QMap<QString, QStringList> table = layerTable();
        // Which folder each header lives in; a name found in two folders is
        // left out (the include path decides), as are Qt's, OpenCV's and generated ones.
        QMap<QString, QString> home;
        QSet<QString> twice;
        for (const QString& f : table.keys()) {
            for (const QString& h : QDir(QStringLiteral(MP_SOURCE_DIR "/") + f).entryList({"*.h"}, QDir::Files)) {
                if (home.contains(h))
                    twice.insert(h);
                home.insert(h, f);
            }
        }
        QStringList offenders;
        for (const Include& i : includesOf(folder)) {
            QVERIFY2(i.header != kUnreadable, qPrintable(i.file));
            const QString header = i.header.section('/', -1);
            const QString from = home.value(header);
            if (from.isEmpty() || twice.contains(header) || from == folder)
                continue;
            if (!allowed.contains(from))
                offenders << i.file + "->" + from + "/" + header;
        }
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(' ')));
        QDir dir(QStringLiteral(MP_SOURCE_DIR "/") + folder);

        QFile cmake(dir.filePath("CMakeLists.txt"));
        QVERIFY(cmake.open(QIODevice::ReadOnly));
        const QString lists = QString::fromUtf8(cmake.readAll());
        const QRegularExpression library(QStringLiteral("mp_add_library\\(\\s*%1\\b([^)]*)\\)").arg(folder));
        const QRegularExpressionMatch m = library.match(lists);
        QVERIFY2(m.hasMatch(), qPrintable(folder));
        QStringList linked;
        for (const QString& word : m.captured(1).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
            if (table.contains(word) && word != folder && !allowed.contains(word))
                linked << word;
        QVERIFY2(linked.isEmpty(), qPrintable(folder + " links " + linked.join(' ')));
    }

private:
    struct Include {
        QString file;   // in the folder
        QString header; // as the quoted include names it
    };
    // Every quoted include of the folder's sources; a file that cannot be
    // read is named with kUnreadable, which the checks refuse.
    static constexpr const char* kUnreadable = "<unreadable>";
    static QList<Include> includesOf(const QString& folder)
    {
        static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""),
                                                QRegularExpression::MultilineOption);
        QDir dir(QStringLiteral(MP_SOURCE_DIR "/") + folder);
        QList<Include> found;
        for (const QString& name : dir.entryList({"*.h", "*.cpp"}, QDir::Files)) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::ReadOnly)) {
                found << Include{name, QString::fromLatin1(kUnreadable)};
                continue;
            }
            auto it = include.globalMatch(QString::fromUtf8(f.readAll()));
            while (it.hasNext())
                found << Include{name, it.next().captured(1)};
        }
        return found;
    }

    // The README's layer table: each folder and the folders it may use.
    static QMap<QString, QStringList> layerTable()
    {
        QFile readme(QStringLiteral(MP_SOURCE_DIR "/README.md"));
        if (!readme.open(QIODevice::ReadOnly))
            return {};
        const QRegularExpression row(QStringLiteral("^\\| (\\d+) \\| (.*) \\| (.*) \\|$"),
                                     QRegularExpression::MultilineOption);
        const QRegularExpression quoted(QStringLiteral("`([a-z]+)`"));
        const QRegularExpression layers(QStringLiteral("layers 1-(\\d+)"));
        QMap<int, QStringList> byLayer;
        QMap<QString, QPair<int, QString>> rows;
        auto it = row.globalMatch(QString::fromUtf8(readme.readAll()));
        while (it.hasNext()) {
            const QRegularExpressionMatch r = it.next();
            const int layer = r.captured(1).toInt();
            // Only the names at the head of each entry: the explanations in
            // brackets name no folder.
            for (const QString& entry : r.captured(2).split(QStringLiteral(", `"))) {
                const QRegularExpressionMatch q = quoted.match(entry.startsWith('`') ? entry : '`' + entry);
                if (q.hasMatch()) {
                    byLayer[layer] << q.captured(1);
                    rows.insert(q.captured(1), {layer, r.captured(3)});
                }
            }
        }
        QMap<QString, QStringList> table;
        for (auto r = rows.begin(); r != rows.end(); ++r) {
            QStringList allowed;
            const QString rule = r.value().second;
            const QRegularExpressionMatch l = layers.match(rule);
            if (l.hasMatch()) {
                for (int k = 1; k <= l.captured(1).toInt(); ++k)
                    allowed << byLayer.value(k);
            } else {
                auto q = quoted.globalMatch(rule);
                while (q.hasNext())
                    allowed << q.next().captured(1);
            }
            table.insert(r.key(), allowed);
        }
        return table;
    }
};

QTEST_APPLESS_MAIN(TestSetupLayer)
#include "tst_setuplayer.moc"
