/*
 * Keeps each camera's inspected and NG counters in gAllNum and gFailNum and moves them to and from
 * a text file. countPictures turns the pictures of one verdict into counts through countVerdict.
 * read resets and then loads the counters, text formats them, and write saves that text through
 * SafeSave, reporting a failure to StorageWarning.
 */
#include "resultcounters.h"

#include "main.h"
#include "safesave.h"
#include "storagewarning.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>

namespace ResultCounters {

void countVerdict(int camera, bool ok)
{
    // A camera outside 0..kMaxCameras-1 is ignored, so the arrays are never indexed out of range.
    if (camera < 0 || camera >= kMaxCameras)
        return;
    ++gAllNum[camera];
    if (!ok)
        ++gFailNum[camera];
}

void countPictures(int camera, bool ng, bool ok)
{
    // A re-detection pair counts as two NG verdicts: the total and the fail count each go up by 2.
    if (ng && ok) {
        countVerdict(camera, false);
        countVerdict(camera, false);
    } else if (ng || ok) {
        countVerdict(camera, ok);
    }
}

void reset()
{
    for (int i = 0; i < kMaxCameras; ++i) {
        gAllNum[i] = 0;
        gFailNum[i] = 0;
    }
}

bool read(const QString& path)
{
    // Resetting first means a file that cannot be opened leaves every counter at zero.
    reset();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Only the first 4096 bytes are read, and the words are split on any run of whitespace.
    const QStringList words =
        QString::fromLatin1(f.read(4096)).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    auto value = [&words](int i) {
        if (i >= words.size())
            return 0;
        bool ok = false;
        const int v = words[i].toInt(&ok);
        // For example, "-3", "abc" or 100000001 all read as 0.
        return ok && v >= 0 && v <= kMaxCount ? v : 0;
    };
    for (int i = 0; i < kMaxCameras; ++i) {
        // Word 2i is camera i's total and word 2i+1 its NG count, so camera 3 reads words 6 and 7.
        gAllNum[i] = value(2 * i);
        gFailNum[i] = value(2 * i + 1);
    }
    return true;
}

QByteArray text()
{
    QByteArray text;
    for (int i = 0; i < kMaxCameras; ++i)
        text += QByteArray::number(gAllNum[i]) + ' ' + QByteArray::number(gFailNum[i]) + ' ';
    return text;
}

bool write(const QString& path)
{
    QString why;
    if (!SafeSave::write(path, text(), &why)) {
        qWarning().noquote() << "counters could not be saved to" << path << ":" << why;
        StorageWarning::report("counters in " + path);
        return false;
    }
    return true;
}

} // namespace ResultCounters
