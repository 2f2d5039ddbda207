// ClsEditViewTarget: the listener of a text field (ClsEditView); table edit rows and the slide editor implement
// it. Both operations are called on the loop thread, from inside the field's own handling of an input, a
// command or its change timer's tick; the field ignores what they answer except where its tick passes it on.
#pragma once

class ClsEditViewTarget {
public:
    virtual ~ClsEditViewTarget() = default;

    // The text changed: at once after every change, or once the field's change time passed after the last
    // change when it debounces. It may be called more than once for one edit (see ClsEditView).
    virtual bool OnTextChanged() = 0;
    // The fixed end of the selection moved; moving only the caret (Shift with an arrow, dragging) is not told.
    virtual bool OnSelectionChanged() = 0;
};
