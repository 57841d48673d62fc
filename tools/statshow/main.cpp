// statshow [--lan N] [--cameras N] [--statistics FILE] [--charts FILE]: in a
// scratch working folder, generates a production day (yesterday archived,
// today from 08:00 to the next morning) and an hour of thermal readings,
// then shows the statistics window (all cameras) and the temperature chart
// window. With a FILE the screen is written there and the program goes on to
// the next window, ending after the last.
#include "combobox.h"
#include "daygenerator.h"
#include "main.h"
#include "mapplication.h"
#include "messagetable.h"
#include "panelclock.h"
#include "resstatisticsparam.h"
#include "skinpictures.h"
#include "statisticswidget.h"
#include "temperaturechartdata.h"
#include "temperaturechartwidget.h"
#include "wizardpara.h"

#include <QCommandLineParser>
#include <QDebug>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

namespace {

bool shoot(const QString& file)
{
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    const bool ok = screen.save(file);
    qInfo().noquote() << (ok ? "screen written to" : "could not write") << file;
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    MApplication app(argc, argv);
    QCommandLineParser args;
    args.addOption({"lan", "Language 0 to 3.", "N", "1"});
    args.addOption({"cameras", "Cameras in use.", "N", "4"});
    args.addOption({"statistics", "Write the statistics window to FILE.", "FILE"});
    args.addOption({"charts", "Write the chart window to FILE.", "FILE"});
    args.process(app);

    QTemporaryDir work;
    if (QProcess::execute("cp", {"-a", QStringLiteral(MP_WORKDIR_TEMPLATE) + "/.", work.path()}) != 0)
        return 1;
    QDir::setCurrent(work.path());
    QDir().mkpath("ResStatistics");

    fillMessageTable();
    gLan = qBound(0, args.value("lan").toInt(), 3);
    gShowW = 1920;
    gShowH = 1080;
    numCamera = qBound(1, args.value("cameras").toInt(), 8);
    gDNum = 2;
    gisUseStatistics = 1;
    LoadSkinPictures();
    gpWPara = new WizardPara;

    // Yesterday's statistics day in the archive, today's filled to the next morning.
    const QDate today = QDate::currentDate();
    PanelClock::setSource([today] { return QDateTime(today.addDays(-1), QTime(8, 0)); });
    gpResStatisticsParam = new ResStatisticsParam;
    DayGenerator::verdicts(QDateTime(today.addDays(-1), QTime(8, 0)), QDateTime(today.addDays(-1), QTime(20, 0)), 600);
    DayGenerator::verdicts(QDateTime(today, QTime(8, 0)), QDateTime(today.addDays(1), QTime(8, 0)).addSecs(-1), 300);

    // An hour of readings up to now, through the engine's hand-over.
    TemperatureChartData::connectEngine();
    const QDateTime now = QDateTime::currentDateTime();
    DayGenerator::temperatures(now.addSecs(-3600), now, 10);

    const QString statisticsShot = args.value("statistics");
    const QString chartsShot = args.value("charts");
    StatisticsWidget* statistics = StatisticsWidget::instance ? StatisticsWidget::instance : new StatisticsWidget;
    statistics->show();
    TemperatureChartWidget* charts = TemperatureChartWidget::instance;
    int failures = 0;
    QTimer::singleShot(800, [&] {
        if (!statisticsShot.isEmpty() && !shoot(statisticsShot))
            ++failures;
        statistics->hide();
        charts->timeBox->setCurrentIndex(1);
        charts->show();
        QTimer::singleShot(1500, [&] {
            if (!chartsShot.isEmpty() && !shoot(chartsShot))
                ++failures;
            if (!statisticsShot.isEmpty() || !chartsShot.isEmpty())
                app.exit(failures);
        });
    });
    return app.exec();
}
