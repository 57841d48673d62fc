// CammerRecong: keeping a stage's trained models in the view's model store, so
// that a start reads them instead of training again.
#include "cammerrecongnize.h"
#include "cammerrecongnizeparts.h"

#include "cammersingleton.h"
#include "cammerwidgetbase.h"
#include "modelstream.h"
#include "safesave.h"
#include "stagedigest.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <exception>

using namespace CammerRecongParts;

namespace {

// LoadStored refuses any file whose first word is not this one, before it reads the format or
// anything after it.
constexpr quint32 kMagic = 0x4d504d44; // "MPMD"
// Raised whenever what a model writes, what training makes, or how the key
// and the check are digested changes: a store of another format is trained
// anew.
constexpr quint32 kModelFormat = 11;
// Both the header stream and the payload stream are set to this version, both when writing and
// when reading, so the two ends encode Qt types and floating values the same way.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_5_15;

using StageDigest::addInts;

// Digests the type and size, then each row's used bytes only. A padded view and a continuous copy
// of the same pixels therefore digest alike, and an empty matrix adds only its three ints.
void addMat(ByteDigest& h, const cv::Mat& m)
{
    addInts(h, {m.type(), m.rows, m.cols});
    const size_t rowBytes = size_t(m.cols) * m.elemSize();
    for (int r = 0; r < m.rows; ++r)
        h.addData(m.ptr(r), rowBytes);
}

// The program that trains: another build may train otherwise.
QByteArray programIdentity()
{
    // Without an application object there is no program path, so the identity is empty and the key
    // no longer tells builds apart.
    if (!QCoreApplication::instance())
        return QByteArray();
    const QFileInfo program(QCoreApplication::applicationFilePath());
    // The executable's size and its last-modified time in milliseconds. A rebuilt program normally
    // changes one of them, which changes every key and so sets every stored model aside.
    return QByteArray::number(program.size()) + ' ' + QByteArray::number(program.lastModified().toMSecsSinceEpoch());
}

} // namespace

// The key is taken once, before training reads anything. A key already measured in knownKey is
// reused. Otherwise one is computed only when the stage has a store file, so without one the key
// stays empty and the destructor stores nothing.
CammerRecong::Training::Training(CammerRecong& e, int stage, TrainedPart p) : engine(e), g(stage), part(p)
{
    // Measured before training: the inputs this training is made from.
    if (!engine.knownKey[g].isEmpty())
        key = engine.knownKey[g];
    else if (!engine.view->modelStoreFile(g).isEmpty())
        key = engine.TrainingKey(g);
}

// Each part records its key on the way out. The stage is written only when every part's key equals
// this one. For example, if the shape part finishes while another part still holds an older key,
// nothing is written; the last part to finish with the same key triggers StoreStage.
CammerRecong::Training::~Training()
{
    // A training cut short by an exception made nothing to keep.
    engine.partKey[g][part] = std::uncaught_exceptions() > 0 ? QByteArray() : key;
    // Nothing is written for an empty key (no store file, or an exception) or for a stage already
    // stored under this key.
    if (engine.partKey[g][part].isEmpty() || key == engine.storedKey[g])
        return;
    for (const QByteArray& k : engine.partKey[g])
        if (k != key)
            return;
    engine.StoreStage(g, key);
}

// useStage brings the stage's pictures into memory first, because the training that follows reads
// them there; InputsKey then digests those same inputs.
QByteArray CammerRecong::TrainingKey(int g)
{
    if (!ValidStage(g) || !view || !store)
        return QByteArray();
    // What is trained next is made from the pictures in memory: the key is.
    view->useStage(g);
    return InputsKey(g);
}

QByteArray CammerRecong::InputsKey(int g)
{
    if (!ValidStage(g) || !view || !store)
        return QByteArray();
    // Anything that changes what training makes goes into the digest: format, program, image
    // geometry and colour, template count, stage, settings, every region and its mask, and the
    // pictures. A change in any of them yields another key.
    ByteDigest h;
    addInts(h, {kModelFormat});
    h.addData(programIdentity());
    addInts(h, {view->imageWidth, view->imageHeight, view->frameBytes, gisColor, gisGrayHue, gTempNum, g});
    addInts(h, {Field(&WizardPara::positionMode), Field(&WizardPara::amplify), Field(&WizardPara::searchMargin),
                Field(&WizardPara::isHomography), Field(&WizardPara::searchAngle)});

    const int n = std::clamp(store->roiNum[g], 0, 50);
    // The unclamped count is digested, while at most 50 regions are walked.
    addInts(h, {store->roiNum[g]});
    for (int j = 0; j < n; ++j) {
        const QRect r = store->RegionImageRect(g, j);
        const Circle& c = store->roiCircle[g][j];
        addInts(h, {store->roiFunc[g][j], store->roiPara1[g][j], store->roiPara2[g][j], store->roiPara3[g][j],
                    store->roiShape[g][j], r.x(), r.y(), r.width(), r.height(), store->roiPolygon[g][j].count(),
                    c.imageRadius, c.imageInnerRadius});
        addMat(h, view->roiMask[g][j]);
    }

    view->digestStagePictures(g, h);
    return h.result();
}

// The write order must match ReadStage field for field, since nothing in the stream names the
// fields.
void CammerRecong::WriteStage(QDataStream& s, int g) const
{
    using namespace ModelStream;
    put(s, validMask[g]);
    put(s, tempNorm[g]);
    light[g].Write(s);
    balance[g].Write(s);
    findShape[g].Write(s);
    positionFine[g].Write(s);
    put(s, modelX[g]);
    put(s, modelY[g]);
    for (int v : searchRect[g])
        put(s, v);
    put(s, modelRect[g]);
    for (bool b : leftOut[g])
        put(s, b);
    homo[g].Write(s);
    frameFit[g].Write(s);
    for (int j = 0; j < 50; ++j) {
        grayMatch[g][j].Write(s);
        surf[g][j].Write(s);
    }
}

bool CammerRecong::ReadStage(QDataStream& s, int g)
{
    using namespace ModelStream;
    if (!ValidStage(g))
        return false;
    get(s, validMask[g]);
    get(s, tempNorm[g]);
    // After the first model read that fails, the later model reads are skipped. The plain fields
    // are still read, but a failure resets the whole stage anyway.
    bool whole = light[g].Read(s) && balance[g].Read(s) && findShape[g].Read(s) && positionFine[g].Read(s);
    get(s, modelX[g]);
    get(s, modelY[g]);
    for (int& v : searchRect[g])
        get(s, v);
    get(s, modelRect[g]);
    for (bool& b : leftOut[g])
        get(s, b);
    whole = whole && homo[g].Read(s) && frameFit[g].Read(s);
    for (int j = 0; j < 50 && whole; ++j)
        whole = grayMatch[g][j].Read(s) && surf[g][j].Read(s);
    // The payload must read cleanly and be used up exactly; leftover bytes mean another layout. A
    // reset here leaves no half-read models behind.
    if (!whole || s.status() != QDataStream::Ok || !s.atEnd()) {
        ResetStage(g);
        return false;
    }
    noNormLogged[g] = false;
    notAligned[g].clear();
    return true;
}

// Returns every model of the stage to empty. An empty validMask marks the stage as untrained,
// which StoreStage checks.
void CammerRecong::ResetStage(int g)
{
    validMask[g].release();
    tempNorm[g] = 0.0;
    light[g] = LightField();
    balance[g].Clear();
    findShape[g] = FindShape();
    positionFine[g] = PatchRefiner();
    modelX[g] = modelY[g] = 0;
    std::fill(std::begin(searchRect[g]), std::end(searchRect[g]), 0);
    modelRect[g] = cv::Rect();
    std::fill(std::begin(leftOut[g]), std::end(leftOut[g]), false);
    homo[g] = ImgHomoTrans();
    frameFit[g].Clear();
    for (int j = 0; j < 50; ++j) {
        grayMatch[g][j] = GrayMatch();
        surf[g][j] = SURF();
    }
    noNormLogged[g] = false;
}

bool CammerRecong::LoadStored(int g)
{
    const QString file = view->modelStoreFile(g);
    if (file.isEmpty())
        return false;
    QElapsedTimer took;
    took.start();
    QFile f(file);
    if (!f.exists()) {
        qInfo("camera %d stage %d: no stored models, training", view->cameraNo, g);
        return false;
    }
    // A stage whose pictures are still in their files is digested from
    // them: reading them into memory only to find the stored models current
    // was most of a start.
    const QByteArray key = InputsKey(g);
    const qint64 keyed = took.elapsed();
    // Logs why, empties the stage and returns false, so training starts from nothing.
    const auto refuse = [&](const char* why) {
        qWarning("camera %d stage %d: stored models in %s not used (%s); training anew", view->cameraNo, g,
                 qPrintable(file), why);
        ResetStage(g);
        return false;
    };
    if (!f.open(QIODevice::ReadOnly))
        return refuse(qPrintable(f.errorString()));
    // Mapped, not copied: the models are read from the file's pages.
    const qint64 size = f.size();
    // A zero-size file is not mapped, and a failed map gives null; both are refused.
    const uchar* mapped = size > 0 ? f.map(0, size) : nullptr;
    if (!mapped)
        return refuse(size > 0 ? qPrintable(f.errorString()) : "empty");
    // Wraps the mapped pages without copying them, so bytes and payload are only good while f
    // stays mapped within this call. The size is capped because a QByteArray holds an int size.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), int(qMin<qint64>(size, INT_MAX)));
    QDataStream head(bytes);
    head.setVersion(kStreamVersion);
    quint32 magic = 0, format = 0, payloadSize = 0;
    QByteArray storedFor, digest;
    head >> magic >> format;
    if (head.status() != QDataStream::Ok || magic != kMagic)
        return refuse("not a model store");
    if (format != kModelFormat) {
        // Older stores are expected after an update: say so plainly.
        const QByteArray why = QStringLiteral("written in model format %1, this program's is %2")
                                   .arg(format)
                                   .arg(kModelFormat)
                                   .toLatin1();
        return refuse(why.constData());
    }
    head >> storedFor >> digest >> payloadSize;
    const qint64 at = head.device()->pos();
    // The payload must end exactly at the end of the file. For example, with the header ending at
    // byte 120 and payloadSize 5000, the file must be 5120 bytes. 0xffffffff is QDataStream's
    // length marker for a null byte array.
    if (head.status() != QDataStream::Ok || payloadSize == 0xffffffffu || at + qint64(payloadSize) != size)
        return refuse("damaged or cut short");
    // Points at the bytes after the payload's length field.
    QByteArray payload = QByteArray::fromRawData(bytes.constData() + at, int(payloadSize));
    // The digest is checked before the key, so a damaged file is reported as damaged rather than
    // as stale.
    if (ByteDigest::hash(payload) != digest)
        return refuse("damaged: contents do not match their digest");
    const qint64 checked = took.elapsed();
    // A stale store is not refused: nothing has been read into the stage yet, so it only returns
    // false and training follows.
    if (storedFor != key) {
        qInfo("camera %d stage %d: stored models were trained on other templates, regions or settings; training anew",
              view->cameraNo, g);
        return false;
    }
    QBuffer buffer(&payload);
    buffer.open(QIODevice::ReadOnly);
    QDataStream s(&buffer);
    s.setVersion(kStreamVersion);
    if (!ReadStage(s, g))
        return refuse("models do not read back");
    // Every part key is set to the store's key, so the Training destructors that follow see a
    // stage already stored and do not write it again.
    storedKey[g] = key;
    for (QByteArray& k : partKey[g])
        k = key;
    // Cleared so that the next training measures its key from its own inputs.
    knownKey[g].clear();
    qInfo("camera %d stage %d: models read from %s in %lld ms", view->cameraNo, g, qPrintable(file), took.elapsed());
    qDebug("camera %d stage %d: store's key %lld ms, its check %lld ms, its models read by %lld ms", view->cameraNo, g,
           keyed, checked, took.elapsed());
    return true;
}

// Writes magic, format, key, the payload's digest, then the payload as a length-prefixed byte
// array: the layout LoadStored checks in that order.
void CammerRecong::StoreStage(int g, const QByteArray& key)
{
    // A stage that could not be trained is trained again at the next start.
    if (validMask[g].empty())
        return;
    const QString file = view->modelStoreFile(g);
    QByteArray payload;
    {
        QBuffer buffer(&payload);
        buffer.open(QIODevice::WriteOnly);
        QDataStream s(&buffer);
        s.setVersion(kStreamVersion);
        WriteStage(s, g);
    }
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        out << kMagic << kModelFormat << key << ByteDigest::hash(payload) << payload;
    }
    QDir().mkpath(QFileInfo(file).path());
    QString why;
    // On failure storedKey is left as it was, so the next training that completes tries to store
    // again.
    if (!SafeSave::write(file, bytes, &why)) {
        qWarning("camera %d stage %d: trained models not stored in %s: %s", view->cameraNo, g, qPrintable(file),
                 qPrintable(why));
        return;
    }
    // Recording the key keeps later Training destructors from rewriting the same store.
    storedKey[g] = key;
    qInfo("camera %d stage %d: trained models stored in %s (%d kB)", view->cameraNo, g, qPrintable(file),
          int(bytes.size() / 1024));
}
