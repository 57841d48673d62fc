/*
 * Chooses the wire form from which parts are filled: images first, then files, then fields.
 */
#include "taskformdata.h"

#include <QJsonObject>

int CTask_FormData::getTaskPkgType() const
{
    if (!images.isEmpty())
        return files.isEmpty() ? 2 : 0;
    if (!files.isEmpty())
        return 3;
    if (fields.isEmpty())
        return 1;
    return fields.first().userType() == QMetaType::QJsonObject ? 1 : 0;
}
