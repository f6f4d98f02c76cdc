/*
 * Defines the one log channel that the table's sound objects share.
 */
#include "Sound/SoundLog.h"

Rv::Log log_sound(Rv::log, "sound", Rv::logNotice);
