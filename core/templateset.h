#pragma once
// The template files of one camera stage ("template<k>.bmp" in its folder) as
// one set. Each file is written safely (SafeSave). A resample replaces the
// whole set by one new base template ("template0.bmp"); until that is on the
// disk the old set stays whole, so that a power cut or a full disk in between
// leaves the templates the stage was judged with, never a stage without any.
//
// GUI thread only.
#include <QString>

class QImage;

namespace TemplateSet {

// The folder's set is to be replaced by the next base template written with
// save; its files stay until then.
void keepUntilResampled(const QString& folder);
// Deletes every "template*" file of the folder now (a stage that gets no new
// base template); false when one of them could not be deleted.
bool removeAll(const QString& folder);
// Writes "template<slot>.bmp" of the folder. When the folder's set awaits a
// resample, a new base template (slot 0) makes the old templates go once it is
// in place. False, with the old file untouched, when it could not be written.
bool save(const QString& folder, int slot, const QImage& image, QString* error = nullptr);

} // namespace TemplateSet
