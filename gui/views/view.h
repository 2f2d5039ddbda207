// ClsView: the base of every on-screen element (root views, screens, widgets, rows, dialogs). A view has an
// animated alpha, position and size, children drawn in list order, a stack of modal children over a shade,
// and the hooks through which subclasses draw and react. Views live on the message-loop thread only: they
// are created, changed, drawn into a draw tree and routed there; the render threads see only that tree.
//
// Ownership: the children and modal lists hold counted references, so a parent keeps its children alive. A
// child's link to its parent and a view's own pointer hold none (weak over a counted view, unowned over a
// view held by value); a view that goes clears its children's and modals' links to it and leaves its
// parent, so no link ever outlives its view.
#pragma once

#include "core/base/list.h"
#include "core/base/pointer.h"
#include "core/base/string2.h"
#include "gui/graphics/animatedValue.h"
#include "gui/graphics/colour.h"
#include "gui/graphics/rect.h"

#include <cstdint>
#include <optional>

class ClsViewDraw;

class ClsView {
public:
    // The pointer shape OnSetCursor asks for.
    enum eCursor : int {
        cursorArrow = 0,
        cursorIBeam = 1,
        cursorPointingHand = 2,
        cursorHidden = 3,
    };

    // Alpha 1, everything else 0, hidden; its own pointer is over its address, owning nothing, until an owner
    // gives it one (SetThis).
    ClsView();
    virtual ~ClsView();
    ClsView(ClsView const&) = delete;
    ClsView& operator=(ClsView const&) = delete;

    // The hooks. Coordinates are the view's own (0, 0 at its top-left corner); for the mouse hooks true
    // means handled, and routing stops there.
    // Device pixels per logical unit: the parent's, 1 at a view without parent.
    virtual int scale() const;
    virtual bool IsDraggable(int x, int y);
    // Called on the root when something below it changed; the display view rebuilds its draw tree.
    virtual bool OnChange();
    virtual bool OnShow(bool shown);
    // The view's own content, beneath its children, and its overlay above them.
    virtual bool OnDraw(ClsViewDraw& node);
    virtual bool OnDraw2(ClsViewDraw& node);
    virtual bool OnResize(int width, int height);
    virtual bool OnRotate(bool rotated);
    virtual bool OnRescale();
    virtual bool OnHot();
    virtual bool OnCool();
    virtual bool OnMouseDown(int x, int y);
    virtual bool OnMouseMove(int x, int y);
    virtual bool OnMouseUp(int x, int y);
    virtual bool IsClickable(int x, int y);
    virtual bool OnClick(int x, int y);
    virtual bool OnDrag(int x, int y, int dx, int dy);
    virtual bool OnRelease(int x, int y, float vx, float vy);
    virtual bool OnScroll(int delta);
    virtual bool OnContext(int x, int y);
    // Sets the arrow and answers false.
    virtual bool OnSetCursor(int x, int y, eCursor& cursor);
    virtual bool ModalIsCentered() const;
    virtual bool ModalShadesParent() const;
    virtual bool ModalFillsParent() const;
    // A descendant asks for the rectangle, given in this view's coordinates, to be brought into sight (see
    // ScrollIntoView). A view that scrolls moves just far enough and moves the rectangle along, to where it
    // then lies; the others leave both as they are.
    virtual void OnScrollIntoView(ClsRect& rect);

    // The tree. The child's own pointer becomes the one given; the list keeps a counted copy. False when the
    // child is empty, or when adding it would make a cycle, re-adding a current child included. A child of
    // another parent leaves that one first; it then takes this view's scale and shown state.
    bool AddChild(ClsPointer<ClsView> child, ClsPointer<ClsView> before = ClsPointer<ClsView>());
    // Hides the child and clears its link; its entry stays, empty, until Tidy. False when not a child.
    bool RemoveChild(ClsPointer<ClsView> child);
    // Hides every child, clears its link and empties the list; marks this view changed. True.
    bool RemoveAllChilds();
    ClsPointer<ClsView> GetThis() const { return m_pThis; }
    // Gives the view its own pointer, held weakly so the view never keeps itself alive. The pointer that
    // first owns a view made with new calls it; AddChild and PushModal store the pointer they are given.
    void SetThis(ClsPointer<ClsView> self) { m_pThis = self.Weak(); }
    // Holds no reference: a copy kept past the parent's end reads empty.
    ClsPointer<ClsView> GetParent() const { return m_pParent; }
    // The topmost ancestor's own pointer, or this view's.
    ClsPointer<ClsView> GetRoot() const;
    ClsList<ClsPointer<ClsView>> const& GetChildren() const { return m_children; }
    ClsList<ClsPointer<ClsView>> const& GetModals() const { return m_modals; }
    // Adds the rounded position of this view and of every ancestor that has a parent.
    void LocalToRoot(int& x, int& y) const;
    // Asks every ancestor, nearest first, to bring the rectangle (in this view's coordinates, as the views
    // will stand once their moves end) into sight: a field inside a scrolling table keeps its caret shown.
    void ScrollIntoView(ClsRect rect) const;

    // Geometry. Each setter takes the animation: a duration of 0 ms sets the value at once. None marks the
    // view changed: whoever changes what a view shows calls SetChanged(true). Each does nothing when the
    // value already is the (truncated) final value.
    void SetAlpha(double alpha, int ms, AnimationType type, double base);
    void SetPosition(int x, int y, int ms, AnimationType type, double base);
    void SetXPosition(int x, int ms, AnimationType type, double base);
    void SetYPosition(int y, int ms, AnimationType type, double base);
    // Calls OnResize, then fits the modals that fill or are centred on this view.
    void SetSize(int width, int height, int ms, AnimationType type, double base);
    // OnRotate, then every child, last first.
    void SetRotation(bool rotated);
    // OnShow, then every child, first first. Drawing ignores it: only alpha and position hide a view. A hot
    // view that is hidden cools first (OnCool).
    void SetShow(bool shown);
    // OnRescale, then every child.
    void Rescale();
    // Advances alpha, position and size; true while any was animating.
    bool DoAnimation();
    ClsAnimatedValue const& GetAlpha() const { return m_alpha; }
    ClsAnimatedValue const& GetX() const { return m_x; }
    ClsAnimatedValue const& GetY() const { return m_y; }
    ClsAnimatedValue const& GetWidth() const { return m_width; }
    ClsAnimatedValue const& GetHeight() const { return m_height; }
    ClsAnimatedValue const& GetShade() const { return m_shade; }
    bool IsShown() const { return m_bShown; }
    bool IsRotated() const { return m_bRotated; }

    // Changes bubble to the root, whose OnChange rebuilds the draw tree; they stop at the first view already
    // marked, and at a view holding its changes until it releases them.
    void SetChanged(bool changed);
    bool IsChanged() const { return m_bChanged; }
    bool HoldChanges();
    // Ends one hold; when the last ends, passes on a change held back and tidies this view's subtree. A
    // release without a hold does nothing. True.
    bool ReleaseChanges();
    // Drops the entries that RemoveChild and RemoveModal left empty, in the whole subtree.
    void Tidy();

    // Modals are drawn above the children and the shade. PushModal ends any drag, takes the modal's pointer
    // as its own, sizes and centres it as it asks. False only for an empty modal.
    bool PushModal(ClsPointer<ClsView> modal);
    // Removes the last modal; on a view without one the misuse is reported. The keyboard focus goes when it
    // lies in the modal.
    bool PopModal();
    // Empties the modal's entry, like RemoveChild, and drops the keyboard focus when it lies in the modal.
    // False when it is not a modal of this view.
    bool RemoveModal(ClsPointer<ClsView> modal);
    // Fades the shade to 128 while any modal shades this view, else to 0, over animationSpeedMedium.
    void UpdateModalShade();

    // Fills the node made for this view: own content, the visible children, the overlay, the shade, the
    // visible modals; clears the changed flag. True.
    bool Draw(ClsViewDraw& node);
    // The band of the view, in its own rows from its top, that its ancestors may show while each moves from
    // where it is to where it is going (a scroll animates on the render thread without a new tree): a view far
    // taller than the window draws only these rows. top >= bottom when none can show.
    void VisibleRows(int& top, int& bottom) const;

    // Pointer input, called by the display on the root with window coordinates and routed down the tree in
    // each view's own coordinates (viewRouting.cpp); each answers whether a view handled it. A view with a
    // modal passes its input to the top modal alone. A press clicks at once unless a different view under it
    // may be dragged; then the click waits for a release within 5 pixels of the press.
    bool MouseDown(int x, int y);
    bool MouseMove(int x, int y);
    bool MouseUp(int x, int y, float vx, float vy);
    bool Scroll(int x, int y, int delta);
    bool Context(int x, int y);
    // The innermost opaque view under the point writes the pointer shape last, so its choice stands.
    bool SetCursor(int x, int y, eCursor& cursor);
    // The current press will not click: for a view that takes the press for itself. True.
    static bool ClearClick();
    bool IsHot() const { return m_bHot; }

    // Process-wide: shared by both displays, which is safe because every view lives on the loop thread.
    static ClsPointer<ClsView> s_pClickView;
    static ClsPointer<ClsView> s_pDragView;
    static bool s_bDrag;
    // The view dialogs, message boxes and menus push themselves onto; holds no reference.
    static ClsPointer<ClsView> s_pDefaultModal;
    // The interface style; the shell's style step replaces the colours and font file names at start-up,
    // before any view is made.
    static ClsColour s_main_colour;
    static ClsColour s_text_colour;
    static ClsColour s_background_colour;
    static ClsColour s_modal_background_colour;
    // Font files inside the resources folder; slide pagination measures text in the regular one.
    static ClsString s_font_name;
    static ClsString s_bold_font_name;
    static bool s_use_rounded_corners;

    // Free for the view's owner, 0 at construction: screens keep a row's item index here, or a pointer to the
    // record in their loaded list, valid until their next rebuild.
    int64_t m_nUserData = 0;

protected:
    // Where the press that made this view the drag or click view landed, in its own coordinates.
    int m_nPressX = 0;
    int m_nPressY = 0;

private:
    using Entries = ClsList<ClsPointer<ClsView>>;

    // Parent links are cleared by the parent's destruction, so a set one always leads to a live object,
    // even while the parent's own destruction is under way.
    ClsView* Parent() const { return m_pParent.Address(); }
    bool IsAncestorOrSelf(ClsView const* view) const;
    void PropagateChange();
    // Empties the entry of the view at this address and clears its parent link first, so a view that goes
    // with its entry never reaches back. Works on a view under destruction. False when it is not there.
    bool RemoveEntry(Entries& list, ClsView* address, bool hide);
    bool RemoveModalAt(ClsView* address);
    // A form taken down keeps no field focused: the field would go on hearing keys unseen, and the form's next
    // opening, finding its field focused already, would not take the keys back.
    static void DropFocusWithin(ClsView const& leaving);
    // A form put up or taken down has no pointer over it until the next move: its hot views cool (OnCool), so
    // a button pressed as the form closed does not open lit with it the next time.
    void DropHover();
    // Calls visit on counted copies of the entries still linked to this view, so hooks may change the list.
    template <typename Visit> void ForEachLinked(Entries const& list, bool lastFirst, Visit visit);
    void FitModal(ClsView& modal);
    // Routing (viewRouting.cpp).
    ClsView* TopModal() const;
    bool Contains(int x, int y) const;
    // Advances the view and gives its rounded current position.
    static void Origin(ClsView& view, int& x, int& y);
    // Without a modal, nothing; otherwise ask's answer for the top modal, held counted, at the point in its
    // coordinates.
    template <typename Ask> std::optional<bool> AskTopModal(int x, int y, Ask ask);
    // Asks counted copies of the linked entries, last first, until one answers true.
    template <typename Ask> bool AnyLinked(Entries const& list, Ask ask);
    // The point in the view's coordinates, from the root's, subtracting truncated positions.
    static void RootToView(ClsView const& view, int& x, int& y);
    bool RouteMouseDown(int x, int y);
    bool RouteMouseUp(int x, int y, float vx, float vy);
    void DrawEntries(Entries const& list, ClsViewDraw& node);

    ClsAnimatedValue m_alpha;
    ClsAnimatedValue m_x;
    ClsAnimatedValue m_y;
    ClsAnimatedValue m_width;
    ClsAnimatedValue m_height;
    bool m_bRotated = false;
    bool m_bShown = false;
    Entries m_children; // drawing order, bottom first
    ClsPointer<ClsView> m_pParent; // holds no reference
    ClsPointer<ClsView> m_pThis; // holds no reference
    Entries m_modals; // the last is the top modal
    ClsAnimatedValue m_shade; // 0-128 on the 0-255 alpha scale
    bool m_bHot = false; // the pointer is over the view
    bool m_bChanged = false;
    int m_nHoldCount = 0;
};
