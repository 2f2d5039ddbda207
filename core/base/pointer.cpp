/*
 * Defines the out-of-line deletion of a pointer's count cell.
 */
#include "core/base/pointer.h"

void ClsPointerCounterDelete(ClsPointerCounter* counter)
{
    delete counter;
}
