#pragma once
// Reading a colour camera's template file into the form the view keeps its
// frames in: three bytes a pixel, byte 0 the file's blue, with no 32-bit
// picture decoded on the way. Files written before templates were kept this
// way are 32-bit BMPs; they read into the same bytes (their fourth byte is
// dropped).
#include "uninitialisedbytes.h"

#include <QImage>
#include <QString>
#include <memory>

namespace TemplateFile {

// The picture of a 24- or 32-bit file, or of any other picture in colour,
// as QImage::Format_BGR888; a picture of grey levels only (a grey palette)
// as QImage reads it, so that its depth can be told and the file refused; a
// null image when there is no readable picture.
QImage readColour(const QString& file);

// The same picture straight into `bytes` (width * height * 3, rows one after
// another, no padding), without a picture in between: true only when the
// file is a 24- or 32-bit BMP of exactly that size; otherwise false, `bytes`
// untouched, and readColour tells what the file is.
bool readColourInto(const QString& file, int width, int height, UninitialisedBytes& bytes);

// Such a file's pixel rows where they lie, in the file's pages, without
// reading the picture into memory of its own (as to digest it).
class MappedColour {
public:
    // Open when the file is a 24- or 32-bit BMP of exactly this size.
    MappedColour(const QString& file, int width, int height);
    ~MappedColour();
    MappedColour(const MappedColour&) = delete;
    MappedColour& operator=(const MappedColour&) = delete;

    bool isOpen() const;
    // Row y (the top row is 0) in three bytes a pixel, valid until the next
    // call: in the file's pages, or converted from a 32-bit file's row.
    const uchar* row(int y);
    void copyRow(int y, uchar* to) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace TemplateFile
