/*
 * Defines the picker row's destructor out of line; the row only carries its song pointer.
 */
#include "view/operator/songs/songSelectRowView.h"

ClsSongSelectRowView::~ClsSongSelectRowView() = default;
