/*
 * The temperature chart screen of the thermal cameras: selectors pick the camera, stage, region
 * and time span, a stacked widget holds one Chart per camera, and a day list on the left picks the
 * live day or an archived one. A change of camera turns the stacked page. A change of stage or
 * region asks the shown chart for the series under funcNumberToQString(stage, region). A clicked
 * day goes to TemperatureChartData first, and the chart is then redrawn.
 */
#include "temperaturechartwidget.h"

#include "chart.h"
#include "chartview.h"
#include "combobox.h"
#include "main.h"
#include "panelstyle.h"
#include "temperaturechartdata.h"

#include <QHBoxLayout>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// Besides its owner, the engine's temperature sink makes this window, with no parent, on the first
// reading if it does not exist yet.
TemperatureChartWidget* TemperatureChartWidget::instance = nullptr;

TemperatureChartWidget::TemperatureChartWidget(QWidget* parent) : QWidget(parent)
{
    QFont f(QStringLiteral("wqy-microhei"));
    f.setPixelSize(30);
    setFont(f);
    // A screen of the panel: over the main window as its child, or, made by
    // the first thermal reading, a frameless window of its own covering it.
    if (!parent)
        setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setGeometry(0, 0, gShowW, gShowH);

    // Each box gets its entries in the order given, so a box's index is the entry's position from
    // 0.
    const auto selector = [&](const QStringList& entries) {
        auto* box = new ComboBox(this);
        box->setFixedSize(200, 50);
        box->setItemHeight(50);
        box->setFont(f);
        box->listView()->setFont(f);
        box->addItems(entries);
        return box;
    };
    QStringList cameras, stages, points, spans;
    // The labels count from 1, but the indices kept from the boxes count from 0, as the chart
    // order and funcNumberToQString do.
    for (int i = 1; i <= numCamera; ++i)
        cameras << PanelStyle::message(Msg::StatisticsCamera).arg(i);
    for (int i = 1; i <= gDNum; ++i)
        stages << PanelStyle::message(Msg::NoDetect).arg(i);
    for (int i = 1; i <= 10; ++i)
        points << PanelStyle::message(Msg::NoROI).arg(i);
    // This order must match spanOfIndex: index 0 is 30 minutes, 1 to 4 are 1, 2, 4 and 8 hours,
    // and 5 is one day.
    spans << PanelStyle::message(Msg::N30min);
    for (int h : {1, 2, 4, 8})
        spans << PanelStyle::message(Msg::Hour).arg(h);
    spans << PanelStyle::message(Msg::Day).arg(1);
    cameraBox = selector(cameras);
    detectBox = selector(stages);
    pointBox = selector(points);
    timeBox = selector(spans);

    connect(cameraBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int i) {
        cameraIndex = i;
        stackedWidget->setCurrentIndex(i);
        refreshChart();
    });
    connect(detectBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int i) {
        detectIndex = i;
        refreshChart();
    });
    connect(pointBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int i) {
        pointIndex = i;
        refreshChart();
    });
    connect(timeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int i) {
        timeSpan = spanOfIndex(i);
        // Row 0 is the live day, so only the live chart is redrawn at once; for an archived day
        // only timeSpan changes.
        if (dateList->currentRow() == 0)
            refreshChart();
    });

    exitButton = new QPushButton(PanelStyle::message(Msg::ExitChart), this);
    exitButton->setFixedSize(200, 50);
    exitButton->setFont(f);
    connect(exitButton, &QPushButton::clicked, this, &QWidget::hide);

    auto* top = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(cameraBox), static_cast<QWidget*>(detectBox),
                       static_cast<QWidget*>(pointBox), static_cast<QWidget*>(timeBox),
                       static_cast<QWidget*>(exitButton)})
        top->addWidget(w);

    stackedWidget = new QStackedWidget(this);
    stackedWidget->setFixedSize(1650, 1000);
    // Page i shows camera i, so the stacked widget's current index is the camera index that
    // chart() is given.
    for (int i = 0; i < numCamera; ++i) {
        auto* c = new Chart(i);
        c->setTitle(QStringLiteral("Dynamic spline chart"));
        c->legend()->hide();
        c->setAnimationOptions(QtCharts::QChart::AllAnimations);
        auto* view = new ChartView(c);
        view->setRenderHint(QPainter::Antialiasing);
        stackedWidget->addWidget(view);
        chartList << c;
    }

    dateList = new QListWidget(this);
    dateList->setFixedWidth(250);
    dateList->setFont(f);
    dateList->setAlternatingRowColors(true);
    connect(dateList, &QListWidget::itemClicked, this, &TemperatureChartWidget::dayClicked);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(dateList);
    bottom->addWidget(stackedWidget);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);
}

qint64 TemperatureChartWidget::spanOfIndex(int index)
{
    // The spans are seconds: index 3 gives 14400, four hours. Index 5 (one day), -1 and any other
    // index give 86400.
    static const qint64 spans[] = {1800, 3600, 7200, 14400, 28800};
    return index >= 0 && index < 5 ? spans[index] : 86400;
}

Chart* TemperatureChartWidget::currentChart() const
{
    return chart(stackedWidget->currentIndex());
}

void TemperatureChartWidget::refreshChart()
{
    // The series key is built from the 0-based stage and region indices. Nothing is drawn when
    // there is no chart for the current page, as when there are no cameras.
    if (Chart* c = currentChart())
        c->changeSeries(funcNumberToQString(detectIndex, pointIndex));
}

void TemperatureChartWidget::dayClicked(QListWidgetItem* item)
{
    // The store takes the day before the redraw, so the chart reads the series of the day just
    // chosen.
    TemperatureChartData::get()->UpdateRecord(item);
    refreshChart();
}

void TemperatureChartWidget::updateList()
{
    TemperatureChartData* store = TemperatureChartData::get();
    dateList->clear();
    dateList->addItem(store->currentDate);
    // Archive names are days as yyyy-MM-dd, so their name order is date order; read backwards they
    // run newest first. left() drops the ".db".
    const QStringList days = store->dataDir.entryList({QStringLiteral("*.db")},
                                                      QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    for (auto it = days.crbegin(); it != days.crend(); ++it)
        dateList->addItem(it->left(it->size() - 3));
    if (dateList->currentRow() != 0)
        dateList->setCurrentRow(0);
    // Selecting the row in code sends no itemClicked, so the store is told of the live day
    // directly.
    store->UpdateRecord(dateList->item(0));
}

void TemperatureChartWidget::changeChart(int camera)
{
    stackedWidget->setCurrentIndex(camera);
}

void TemperatureChartWidget::paintEvent(QPaintEvent*)
{
    if (gpPixmapBG && !gpPixmapBG->isNull()) {
        QPainter p(this);
        p.drawPixmap(rect(), *gpPixmapBG);
    }
}

void TemperatureChartWidget::showEvent(QShowEvent* event)
{
    // The list is rebuilt first, which puts the store back on the live day before the indices are
    // read from the boxes and the chart is redrawn.
    updateList();
    cameraIndex = cameraBox->currentIndex();
    stackedWidget->setCurrentIndex(cameraIndex);
    detectIndex = detectBox->currentIndex();
    pointIndex = pointBox->currentIndex();
    refreshChart();
    QWidget::showEvent(event);
}
