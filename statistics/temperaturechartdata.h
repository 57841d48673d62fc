#pragma once
// The temperature history of the thermal cameras: every region reading of
// the detection cycle as a point of a live series in memory (per camera, key
// "D<stage>_T<region>", x ms since the epoch, y degrees) and, per stage and
// cycle, one row of "TemperatureData.db" (table "camera<n>" from 1: insertTime,
// then per stage j "D<j>Time" and "D<j>T0".."D<j>T9"). Once a day the file
// goes into "./TemperatureData/<day>.db" and a copy of "TemperatureDataNULL.db"
// takes its place. The chart window shows either the live series or those of
// an archived day; the store remembers which.
//
// The rows are written by a DatabaseWriter, in order, retried until the disk
// takes them: with writeBehind the verdict never waits for the disk (the
// panel), else each row waits for its attempt (tools, tests). The daily
// archive is a step of the same writer, after the ended day's rows. A day
// read back is what its file holds plus the rows that still wait for it.
//
// One object for the whole run, made by its first user. GUI thread only.
#include <QDir>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <atomic>
#include <memory>

class DatabaseWriter;
class QListWidgetItem;

class TemperatureChartData : public QObject {
    Q_OBJECT
public:
    using CameraSeries = QMap<QString, QList<QPointF>>;

    TemperatureChartData();
    ~TemperatureChartData() override;
    static TemperatureChartData* instance;
    // The store, made on first use.
    static TemperatureChartData* get();

    // Reads "TemperatureData.db" into liveData (once, at creation).
    void init();
    // One row of a stage's readings of one cycle into table "camera<camera+1>",
    // handed to the writer: insertTime and D<stage>Time take the first time,
    // D<stage>T<region> each region's temperature. Regions without a column
    // (above 9) and readings that are no number are left out of the row and
    // logged; nothing is written when the table is absent.
    void insertDataBase(int camera, int stage, QVector<int> regions, QVector<long> times,
                        QVector<double> temperatures);
    // Appends a live point to the camera's series of the key. A series keeps
    // at most kMaxPoints points (the oldest go first).
    void insertData(int camera, QString key, QPointF point);
    // The chosen day's series under the key, or an empty list.
    QList<QPointF> getData(int camera, QString key) const;
    // Replaces `list` with the series of the connection's current file; leaves
    // it unchanged when the file cannot be opened. False then.
    bool readData(QList<CameraSeries>& list);
    // Archives today's file as "<dataDir>/<day>.db" (never over an older
    // archive) and puts a fresh template copy in its place, once the rows
    // before are written; the live series keep the last day (the longest
    // chart span) and the live day becomes today. A failed move keeps the
    // file where it is, and the writer tries again.
    void moveDataBase(QString day);
    // Keeps the writer trying for up to `ms` until every row is written.
    bool flush(int ms);
    // The rows not yet written.
    int waitingRows();
    static bool writeBehind;

    // Hands the inspection engine's temperature readings to this store and to
    // the chart window.
    static void connectEngine();

    // The live series of a camera under a key.
    QVector<QPointF> series(int camera, const QString& key) const { return liveData.value(camera).value(key).toVector(); }

    static constexpr int kMaxPoints = 86400;
    static constexpr qint64 kLiveSpanMs = 86400 * 1000LL;

    QSqlDatabase dataBase;
    QDir dataDir;
    QString currentDate;
    bool isToday = false;
    QList<CameraSeries> dayData;
    QList<CameraSeries> liveData;

public slots:
    // Chooses the day the charts show: the live day (currentDate) or an archive.
    void UpdateRecord(QListWidgetItem* item);

private:
    // A row handed to the writer, kept until it is known to be written so
    // that a day read back shows it. `day` names the file it goes into.
    struct WaitingRow {
        quint64 seq = 0;
        QString day;
        int camera = 0;
        int stage = 0;
        QVector<int> regions;
        QVector<long> times;
        QVector<double> temperatures;
    };
    // Forgets the rows and archive steps the writer has done.
    void dropWritten();
    bool waitFor();
    bool chooseDay(const QString& day);
    // Sets a damaged "TemperatureData.db" aside and puts a fresh copy of its
    // template in its place (a missing one too), logging what it did.
    void repairLiveFile();

    std::unique_ptr<DatabaseWriter> writer;
    int watchId = 0;
    // Rows and archive steps are numbered in the order handed over; the
    // writer does them in that order and sets `written` to the last done.
    quint64 lastSeq = 0;
    std::shared_ptr<std::atomic<quint64>> written = std::make_shared<std::atomic<quint64>>(0);
    QList<WaitingRow> waiting;
    QMap<QString, quint64> archiving; // a day whose archive step waits, and its number
    QString liveFileDay;              // the day whose rows the live file takes
};
