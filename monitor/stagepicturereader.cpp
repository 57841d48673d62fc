#include "stagepicturereader.h"

#include "templatefile.h"
#include "templateplaceholder.h"

#include <QDebug>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace {

QString templateName(int slot)
{
    return QStringLiteral("template%1.bmp").arg(slot);
}

const QString kIgnoreName = QStringLiteral("ignorepoint.bmp");

// A picture of the noted size and of bytesPerPixel bytes a pixel, copied row
// by row (file rows are padded); empty when its size or depth is not that.
std::vector<unsigned char> copyPicture(const StagePictures& p, const QImage& picture, int bytesPerPixel)
{
    if (picture.isNull() || picture.width() != p.width || picture.height() != p.height
        || picture.depth() != 8 * bytesPerPixel)
        return {};
    const size_t row = size_t(p.width) * size_t(bytesPerPixel);
    std::vector<unsigned char> bytes(row * size_t(p.height));
    for (int y = 0; y < p.height; ++y)
        std::memcpy(bytes.data() + size_t(y) * row, picture.constScanLine(y), row);
    return bytes;
}

void readTemplates(StagePictures& p)
{
    p.templates.assign(size_t(p.slotCount), {});
    p.valid.assign(size_t(p.slotCount), 0);
    for (int k = 0; k < p.slotCount; ++k) {
        const QString file = p.folder + templateName(k);
        const QImage picture = p.bytesPerPixel > 1 ? TemplateFile::readColour(file) : QImage(file);
        std::vector<unsigned char> bytes = copyPicture(p, picture, p.bytesPerPixel);
        if (bytes.empty() && !picture.isNull())
            qWarning().noquote() << file << "is" << picture.width() << "x" << picture.height() << "at"
                                 << picture.depth() << "bits, not" << p.width << "x" << p.height << "at"
                                 << 8 * p.bytesPerPixel << "bits: not used";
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

void readIgnorePoints(StagePictures& p)
{
    p.ignore.clear();
    const QString file = p.folder + kIgnoreName;
    const QImage picture(file);
    std::vector<unsigned char> bytes = copyPicture(p, picture, 1);
    if (bytes.empty()) {
        if (!picture.isNull())
            qWarning().noquote() << file << "is not an 8-bit picture of the camera's size: nothing ignored";
        return;
    }
    // Only a picture with a point in it takes memory.
    if (std::any_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b != 0; }))
        p.ignore.swap(bytes);
}

} // namespace

namespace StagePictureReader {

void read(StagePictures& p)
{
    readTemplates(p);
    readIgnorePoints(p);
    p.read = true;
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
