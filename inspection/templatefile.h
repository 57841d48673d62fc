#pragma once
// Reading a colour camera's template file into the form the view keeps its
// frames in: three bytes a pixel, byte 0 the file's blue, with no 32-bit
// picture decoded on the way. Files written before templates were kept this
// way are 32-bit BMPs; they read into the same bytes (their fourth byte is
// dropped).
#include <QImage>
#include <QString>

namespace TemplateFile {

// The picture of a 24- or 32-bit file, or of any other picture in colour,
// as QImage::Format_BGR888; a picture of grey levels only (a grey palette)
// as QImage reads it, so that its depth can be told and the file refused; a
// null image when there is no readable picture.
QImage readColour(const QString& file);

} // namespace TemplateFile
