// gallery [--lan N] [--shot FILE]: the toolkit's components on one screen,
// in language N (default 1, English). With --shot the screen is written to
// FILE as a picture and the program ends.
#include "gallerywindow.h"
#include "main.h"
#include "mapplication.h"
#include "messagetable.h"
#include "skinpictures.h"

#include <QCommandLineParser>
#include <QDebug>
#include <QTimer>

int main(int argc, char** argv)
{
    MApplication app(argc, argv);
    QCommandLineParser args;
    args.addOption({"lan", "Language 0 to 3.", "N", "1"});
    args.addOption({"shot", "Write the screen to FILE and end.", "FILE"});
    args.process(app);

    fillMessageTable();
    gLan = qBound(0, args.value("lan").toInt(), 3);
    gShowW = 1920;
    gShowH = 1080;
    LoadSkinPictures();

    GalleryWindow window;
    window.show();
    if (args.isSet("shot")) {
        const QString file = args.value("shot");
        QTimer::singleShot(300, [&] {
            const bool ok = window.grab().save(file);
            qInfo().noquote() << (ok ? "gallery written to" : "could not write") << file;
            app.exit(ok ? 0 : 1);
        });
    }
    return app.exec();
}
