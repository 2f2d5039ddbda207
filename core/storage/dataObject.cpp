/*
 * Defines the server-mode switch, false until setServer changes it.
 */
#include "core/storage/dataObject.h"

bool ClsDataObjectBase::s_isServer = false;
