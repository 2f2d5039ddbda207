// ClsEditText: what a text field knows without being a view: its code points, the selection, the undo and redo
// lists, the click count, and the one per-character layout from which drawing, caret placement, hit testing
// and vertical caret moves are all derived, so they never disagree. ClsEditView (editView.h) is the field
// itself and adds the focus, the keyboard, the change timer and the context menu; it supplies the hooks below.
// Everything here runs on the loop thread.
#pragma once

#include "core/base/array.h"
#include "core/base/list.h"
#include "core/base/pointer.h"
#include "core/base/string2.h"
#include "gui/graphics/colour.h"
#include "gui/graphics/displayFont.h"
#include "gui/graphics/rect.h"
#include "gui/widgets/editViewTarget.h"

class ClsViewDraw;

// The class of a code point for word selection: 1 letters a-z, A-Z and "_", 2 digits, 3 "-" and ".", 0 else.
int codePointType(unsigned long codePoint);
// Whether t continues a run of class type. Class 3 joins ("well-known", "3.14") without a class of its own: a
// run that has seen only class 3 takes the class of the first other character it meets.
bool isTypeSame(int& type, int t);

class ClsEditText {
public:
    // One primitive edit. A position of all ones stands for the start of the current selection.
    struct StringEdit {
        unsigned long position = 0;
        ClsString text;
    };
    // One undo step: what the edit inserted and what it deleted; either text may be empty.
    struct EditRecord {
        StringEdit added;
        StringEdit removed;
    };
    static constexpr unsigned long kSelectionStart = static_cast<unsigned long>(-1);

    // The look, shared by every field; the start-up style step may change them before any field is made.
    static int s_text_size; // font pixel size
    static int s_gap; // left margin, top margin of multi-line fields, right margin of word wrap
    static int s_corner;
    static float s_background_contrast;
    static float s_hint_contrast;
    static ClsColour s_selection_colour;

    ClsEditText() = default;
    virtual ~ClsEditText() = default;
    ClsEditText(ClsEditText const&) = delete;
    ClsEditText& operator=(ClsEditText const&) = delete;

    // Loads the interface font (g_directoryResource + ClsView::s_font_name) at s_text_size. True.
    bool Init();
    // Kept weakly: a listener that went is not called.
    void SetTarget(ClsPointer<ClsEditViewTarget> target) { m_pTarget = target.Weak(); }
    // Replaces the text; the listener is not told and the undo and redo lists stay. The selection is cut back
    // to the new length, so no later edit reads past the text.
    void SetText(ClsString const& text);
    void SetHint(ClsString const& hint);
    bool SetPassword(bool password) { return SetFlag(m_bPassword, password); }
    bool SetMultiline(bool multiline) { return SetFlag(m_bMultiline, multiline); }
    bool SetWordWrap(bool wordWrap) { return SetFlag(m_bWordWrap, wordWrap); }
    bool SetCanEdit(bool canEdit) { return SetFlag(m_bCanEdit, canEdit); }

    ClsString GetText() const;
    // The fixed end of the selection.
    unsigned long GetSelectionPosition() const { return m_nAnchor; }
    unsigned long GetAnchor() const { return m_nAnchor; }
    unsigned long GetCaret() const { return m_nCaret; }
    unsigned long GetLength() const { return m_text.GetCount(); }
    bool IsAtLineEnd() const { return m_bAtLineEnd; }
    int GetRememberedX() const { return m_nRememberedX; }
    int GetClickCount() const { return m_nClickCount; }
    bool IsPassword() const { return m_bPassword; }
    bool IsMultiline() const { return m_bMultiline; }
    bool CanEdit() const { return m_bCanEdit; }
    ClsDisplayFont const& GetFont() const { return m_font; }
    size_t GetUndoCount() const { return m_undo.GetCount(); }
    size_t GetRedoCount() const { return m_redo.GetCount(); }

    // Typed text, Tab and Return in multi-line fields, and Paste: one undo step.
    void ReplaceSelection(ClsString const& text);
    // Delete (backwards) or forward delete: the selection, else the character before or at the anchor. Whether
    // the text changed.
    bool DeleteCharacter(bool forward);
    // The caret moves; without extend the selection collapses onto the caret. Whether the caret moved.
    bool MoveLeft(bool extend);
    bool MoveRight(bool extend);
    // Up and Down: to the ends of a single-line field, by column without word wrap, by the remembered x with it.
    bool MoveVertically(bool down, bool extend);
    // Page up and Page down in a multi-line field: the caret moves by the lines of a page of pageHeight less one
    // line, kept in sight for the reader, aiming at its x as Up and Down do; as far as there are lines, and
    // from the first or the last line to the start or the end. Whether the caret moved; false in a single line.
    bool MovePage(bool down, int pageHeight, bool extend);
    // Home and End: of the line in a multi-line field, of the text in a single-line one or with wholeText.
    bool MoveHome(bool wholeText, bool extend);
    bool MoveEnd(bool wholeText, bool extend);

    // The edit commands; false when not handled (Cut and Copy of a password, Undo and Redo of an empty list).
    // Each tells the listener when the anchor moved.
    bool Cut(ClsString& text);
    bool Copy(ClsString& text) const;
    bool Paste(ClsString const& text);
    bool Undo();
    bool Redo();
    bool SelectAll();

    // A counted click at (x, y): one, two (word), three (line) or four (everything) within 500 ms of each other
    // and inside the selection. Does not take the focus. True.
    bool ClickAt(int x, int y);
    // A drag: moves only the caret, to the point, so the selection runs from the press to the pointer. Whether
    // the field can be edited.
    bool DragTo(int x, int y);

    // The debounce of text-change reports: below 1 ms every change is told at once. Setting 0 reports a change
    // still waiting for the timer, and stops it.
    void SetChangeTime(int ms);
    int GetChangeTime() const { return m_nChangeTime; }
    // The change timer's tick: stops it and reports the change; the listener's answer, true without one.
    bool ChangeTimerTick();
    // Reports a change still waiting for the timer at once, as when the focus goes; the timer keeps running,
    // so the listener hears of that change again at the tick.
    void ReportPendingChange();

    // The layout steps. Positions count code points from 0 to the length; y values are line tops.
    void LayoutCharacter(unsigned long i, int& x, int& y, int& width, bool& visible) const;
    void AdvanceCharacter(unsigned long i, int& x, int& y, int width) const;
    void GetCaretPosition(unsigned long pos, int& x, int& y) const;
    // The position a point falls on; sets the at-line-end flag when it lies past the end of a wrapped line.
    bool FindPosition(int x, int y, unsigned long& pos);
    // The position nearest to x on the line whose top is y.
    bool FindCaretPosition(int x, int y, unsigned long& pos);
    // Scrolls a single line sideways, a multi-line field downwards or back up, just far enough that the caret
    // shows inside the margins; a field not yet given a size keeps its place. Returns the caret's line with
    // the margins around it, where it then lies in the field, for the views around it to show; empty for a
    // field without a size.
    ClsRect KeepCaretInSight();
    // Scrolls back as far as the text's end allows, after the field grew or its text got shorter.
    void FitScroll();
    int GetScrollX() const { return m_nScrollX; }
    int GetScrollY() const { return m_nScrollY; }
    // The field, the hint or the characters, the selection and the caret; the last two only when focused.
    // Only the characters and selection on lines that reach into the field's rows top to bottom are drawn: a
    // lyric of thousands of lines stays cheap to draw where a screenful of it shows.
    void DrawText(ClsViewDraw& node, bool focused, int top, int bottom) const;

protected:
    // The field's final size in logical units, for the layout.
    virtual int LayoutWidth() const = 0;
    virtual int LayoutHeight() const = 0;
    // What the field shows changed.
    virtual void MarkChanged() = 0;
    // The change timer: one tick, intervalMs after the start, must reach ChangeTimerTick on the loop thread.
    // Starting a running timer starts it again.
    virtual void StartChangeTimer(int intervalMs) = 0;
    virtual void StopChangeTimer() = 0;
    virtual bool IsChangeTimerRunning() const = 0;

    // The text changed: the listener hears of it at once, or once the change time passed without another
    // change.
    void NotifyTextChanged();

    // Tells the listener when the anchor is no longer the one given.
    void NotifySelection(unsigned long anchorBefore);
    ClsEditViewTarget* Target() const { return m_pTarget.Get(); }
    void ForgetRememberedX() { m_nRememberedX = -1; }
    void ClearAtLineEnd() { m_bAtLineEnd = false; }
    bool HasSelection() const { return m_nAnchor != m_nCaret; }
    unsigned long SelectionStart() const { return m_nAnchor < m_nCaret ? m_nAnchor : m_nCaret; }
    unsigned long SelectionEnd() const { return m_nAnchor < m_nCaret ? m_nCaret : m_nAnchor; }
    // Puts the caret (and the anchor too unless extending) at pos; whether the caret moved.
    bool PlaceCaret(unsigned long pos, bool extend);
    void SetSelection(unsigned long anchor, unsigned long caret);

    // The two primitives and the string readers.
    void RemoveString(StringEdit const& edit);
    void AddString(StringEdit const& edit);
    void GetString(StringEdit& edit) const;
    void GetString(unsigned long pos, unsigned long n, StringEdit& edit) const;

private:
    bool SetFlag(bool& flag, bool value);
    // The code point at i; 0 past the end, without touching the text.
    unsigned long At(unsigned long i) const { return i < m_text.GetCount() ? m_text[i] : 0; }
    bool IsLineBreak(unsigned long i) const;
    // The layout's origin: the top-left margin, or vertically centred on a single line.
    void Origin(int& x, int& y) const;
    int LineHeight() const { return m_font.Height(); }
    // The width step 2 of the layout gives a character, and whether it is drawn.
    int CharacterWidth(unsigned long codePoint, bool& visible) const;
    // The width the layout would need to keep the word that starts at i on one line.
    int RunWidth(unsigned long i, int width) const;
    void Record(EditRecord const& record);
    // Moves the newest record of one list to the head of the other: undoing takes out what the edit added and
    // puts back what it removed, redoing the reverse.
    bool Step(ClsList<EditRecord>& from, ClsList<EditRecord>& to, bool undo);
    void SelectWord(unsigned long pos);
    void SelectLine();
    // Without word wrap: the position in the line above or below nearest the caret's column of font widths.
    bool FindColumnPosition(bool down, unsigned long& pos) const;

    ClsDisplayFont m_font;
    ClsString m_hint;
    ClsArray<unsigned long> m_text; // the code points
    ClsPointer<ClsEditViewTarget> m_pTarget; // weak: the listener is not owned
    bool m_bPassword = false;
    bool m_bMultiline = false;
    bool m_bWordWrap = false;
    // The caret was hit past the end of a wrapped line and is shown there, not at the start of the next line.
    bool m_bAtLineEnd = false;
    int m_nRememberedX = -1; // kept across vertical moves with word wrap; -1 none
    bool m_bCanEdit = true;
    unsigned long m_nAnchor = 0; // fixed end of the selection
    unsigned long m_nCaret = 0; // moving end
    int m_nChangeTime = 0; // ms
    unsigned long long m_nLastClickTime = 0;
    int m_nClickCount = 0;
    // How far the layout is moved left (single line) or up (multi-line) to keep the caret in sight.
    int m_nScrollX = 0;
    int m_nScrollY = 0;
    ClsList<EditRecord> m_undo; // newest at the head
    ClsList<EditRecord> m_redo;
};
