#include "stagepicturereader.h"

#include "stagedigest.h"
#include "templatefile.h"
#include "templateplaceholder.h"

#include <QDebug>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace {

QString templateName(int slot)
{
    return QStringLiteral("template%1.bmp").arg(slot);
}

const QString kIgnoreName = QStringLiteral("ignorepoint.bmp");

bool ofNotedSize(const StagePictures& p, const QImage& picture, int bytesPerPixel)
{
    return !picture.isNull() && picture.width() == p.width && picture.height() == p.height
        && picture.depth() == 8 * bytesPerPixel;
}

// A picture of the noted size and of bytesPerPixel bytes a pixel, copied row
// by row (picture rows are padded); empty when its size or depth is not that.
template <typename Bytes>
Bytes copyPicture(const StagePictures& p, const QImage& picture, int bytesPerPixel)
{
    Bytes bytes;
    if (!ofNotedSize(p, picture, bytesPerPixel))
        return bytes;
    const size_t row = size_t(p.width) * size_t(bytesPerPixel);
    bytes.resize(row * size_t(p.height));
    for (int y = 0; y < p.height; ++y)
        std::memcpy(bytes.data() + size_t(y) * row, picture.constScanLine(y), row);
    return bytes;
}

UninitialisedBytes readTemplate(const StagePictures& p, const QString& file)
{
    // The panel's own colour templates go straight from the file into the
    // slot's memory: at a start that is hundreds of megabytes.
    UninitialisedBytes bytes;
    if (p.bytesPerPixel > 1 && TemplateFile::readColourInto(file, p.width, p.height, bytes))
        return bytes;
    const QImage picture = p.bytesPerPixel > 1 ? TemplateFile::readColour(file) : QImage(file);
    bytes = copyPicture<UninitialisedBytes>(p, picture, p.bytesPerPixel);
    if (bytes.empty() && !picture.isNull())
        qWarning().noquote() << file << "is" << picture.width() << "x" << picture.height() << "at"
                             << picture.depth() << "bits, not" << p.width << "x" << p.height << "at"
                             << 8 * p.bytesPerPixel << "bits: not used";
    return bytes;
}

void readTemplates(StagePictures& p)
{
    p.templates.assign(size_t(p.slotCount), {});
    p.valid.assign(size_t(p.slotCount), 0);
    for (int k = 0; k < p.slotCount; ++k) {
        UninitialisedBytes bytes = readTemplate(p, p.folder + templateName(k));
        p.valid[size_t(k)] = bytes.empty() ? 0 : 1;
        p.templates[size_t(k)].swap(bytes);
    }
    if (p.slotCount < 1 || p.valid[0])
        return;
    // Every stage needs a template; training leaves this one out beside
    // real ones.
    p.templates[0].assign(size_t(p.width) * size_t(p.height) * size_t(p.bytesPerPixel), 0);
    FillTemplatePlaceholder(p.templates[0].data(), p.width, p.height, p.bytesPerPixel > 1);
    p.valid[0] = 1;
}

// The stage's ignore picture when it holds a point, else a null image.
QImage ignorePoints(const StagePictures& p)
{
    const QString file = p.folder + kIgnoreName;
    const QImage picture(file);
    if (!ofNotedSize(p, picture, 1)) {
        if (!picture.isNull())
            qWarning().noquote() << file << "is not an 8-bit picture of the camera's size: nothing ignored";
        return QImage();
    }
    for (int y = 0; y < p.height; ++y) {
        const uchar* row = picture.constScanLine(y);
        if (std::any_of(row, row + p.width, [](uchar b) { return b != 0; }))
            return picture;
    }
    return QImage();
}

void readIgnorePoints(StagePictures& p)
{
    // Only a picture with a point in it takes memory.
    const QImage picture = ignorePoints(p);
    if (picture.isNull())
        p.ignore.clear();
    else
        p.ignore = copyPicture<std::vector<unsigned char>>(p, picture, 1);
}

// A slot's template as read would put it in memory, row by row: the rows of
// the panel's own colour files where they lie in the file's pages, else of
// the decoded picture (or of the placeholder that stands in for slot 0).
class SlotRows {
public:
    SlotRows(const StagePictures& p, const QString& file)
    {
        if (p.bytesPerPixel > 1) {
            mapped = std::make_unique<TemplateFile::MappedColour>(file, p.width, p.height);
            if (mapped->isOpen())
                return;
            mapped.reset();
        }
        const QImage read = p.bytesPerPixel > 1 ? TemplateFile::readColour(file) : QImage(file);
        if (ofNotedSize(p, read, p.bytesPerPixel))
            picture = read;
    }
    explicit SlotRows(const StagePictures& p) : placeholder(size_t(p.width) * size_t(p.height) * size_t(p.bytesPerPixel))
    {
        FillTemplatePlaceholder(placeholder.data(), p.width, p.height, p.bytesPerPixel > 1);
        rowBytes = size_t(p.width) * size_t(p.bytesPerPixel);
    }

    bool valid() const { return mapped || !picture.isNull() || !placeholder.empty(); }
    const uchar* row(int y)
    {
        if (mapped)
            return mapped->row(y);
        if (!placeholder.empty())
            return placeholder.data() + size_t(y) * rowBytes;
        return picture.constScanLine(y);
    }

private:
    std::unique_ptr<TemplateFile::MappedColour> mapped;
    QImage picture;
    std::vector<unsigned char> placeholder;
    size_t rowBytes = 0;
};

} // namespace

namespace StagePictureReader {

void read(StagePictures& p)
{
    readTemplates(p);
    readIgnorePoints(p);
    p.read = true;
}

void digest(const StagePictures& p, ByteDigest& h)
{
    const size_t pixels = size_t(p.width) * size_t(p.height);
    const size_t row = size_t(p.width) * size_t(p.bytesPerPixel);
    const QImage ignored = ignorePoints(p);
    if (ignored.isNull()) {
        StageDigest::addBytes(h, nullptr, 0);
    } else {
        StageDigest::beginRows(h, pixels);
        for (int y = 0; y < p.height; ++y)
            StageDigest::addRow(h, ignored.constScanLine(y), size_t(p.width));
    }
    std::vector<std::unique_ptr<SlotRows>> slotRows;
    int valid = 0;
    for (int k = 0; k < p.slotCount; ++k) {
        slotRows.push_back(std::make_unique<SlotRows>(p, p.folder + templateName(k)));
        valid += slotRows.back()->valid() ? 1 : 0;
    }
    if (p.slotCount > 0 && !slotRows[0]->valid()) {
        slotRows[0] = std::make_unique<SlotRows>(p);
        ++valid;
    }
    StageDigest::addInts(h, {p.slotCount, valid});
    for (const std::unique_ptr<SlotRows>& slot : slotRows) {
        if (!slot->valid()) {
            StageDigest::addBytes(h, nullptr, 0);
            continue;
        }
        StageDigest::beginRows(h, row * size_t(p.height));
        for (int y = 0; y < p.height; ++y)
            StageDigest::addRow(h, slot->row(y), row);
    }
}

QByteArray filesStamp(const QString& folder, int slotCount)
{
    // Files are written beside and renamed over: a written file is another
    // inode, and a file written in place changes its time or size.
    QByteArray stamp;
    auto add = [&stamp, &folder](const QString& name) {
        struct stat st {};
        if (::stat(QFile::encodeName(folder + name).constData(), &st) != 0) {
            stamp.append('-');
            return;
        }
        const qint64 fields[] = {qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec),
                                 qint64(st.st_mtim.tv_nsec)};
        stamp.append(reinterpret_cast<const char*>(fields), sizeof fields);
    };
    for (int k = 0; k < slotCount; ++k)
        add(templateName(k));
    add(kIgnoreName);
    return stamp;
}

} // namespace StagePictureReader
