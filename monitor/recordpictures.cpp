/*
 * Defines the single shared record-picture state used by the editor and the camera view.
 */
#include "recordpictures.h"

RecordPictures gRecordPictures;
