/*
 * Holds the storage of the process-wide server switch, false until set.
 */
#include "core/dataObject.h"

bool ClsDataObjectBase::s_isServer = false;
