/*
 * Implements the base view's tree upkeep, animated geometry, change propagation, modal stack and
 * drawing. AddChild and PushModal put counted references into the children and modal lists and
 * point the entry's parent link at this view's own pointer. Removal empties an entry rather than
 * unlinking its node, and Tidy, run when the last change hold is released, drops those empty
 * nodes. SetChanged bubbles up to the root, whose OnChange leads to Draw, which walks the lists
 * and builds a ClsViewDraw node for each visible entry. Walks that call hooks on every child go
 * through ForEachLinked, so a hook may change the lists while the walk runs.
 */
#include "gui/views/view.h"

#include "core/base/array.h"
#include "core/base/utilities.h"
#include "gui/graphics/draw.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/views/focusView.h"

#include <algorithm>
#include <cmath>

// Press state shared with the routing code: the view that would take the press as a click, the one
// that would take it as a drag, and whether the press has become a drag.
ClsPointer<ClsView> ClsView::s_pClickView;
ClsPointer<ClsView> ClsView::s_pDragView;
bool ClsView::s_bDrag = false;
ClsPointer<ClsView> ClsView::s_pDefaultModal;
ClsColour ClsView::s_main_colour(210.0f, 0.7f, 1.0f);
ClsColour ClsView::s_text_colour(210.0f, 0.0f, 1.0f);
ClsColour ClsView::s_background_colour(30.0f, 0.1f, 0.15f);
ClsColour ClsView::s_modal_background_colour(30.0f, 0.1f, 0.3f);
ClsString ClsView::s_font_name = "regular.ttf";
ClsString ClsView::s_bold_font_name = "bold.ttf";
bool ClsView::s_use_rounded_corners = true;

namespace {

// How the tree's own calls set a value at once.
constexpr AnimationType kAtOnceType = animationEaseOut;
constexpr double kAtOnceBase = 1.2;

// A duration of 0 assigns the target, so FinalValue reads it at once and the setters' equality
// checks see it; any other duration hands target, type and base to AddAnimation.
void SetOrAnimate(ClsAnimatedValue& value, double target, int ms, AnimationType type, double base)
{
    if (ms == 0)
        value = target;
    else
        value.AddAnimation(target, ms, type, base);
}

// Truncates toward zero rather than rounding: a final width of 99.7 gives 99, so SetXPosition(99)
// after an animation to 99.7 does nothing.
int TruncatedFinal(ClsAnimatedValue const& value)
{
    return (int)value.FinalValue();
}

} // namespace

// Alpha starts at 1 with no animation; the own pointer covers this address without owning it until
// SetThis, AddChild or PushModal replaces it.
ClsView::ClsView()
    : m_alpha(1.0, 0, kAtOnceType, kAtOnceBase)
    , m_pThis(ClsPointer<ClsView>::NotOwning(this))
{
}

ClsView::~ClsView()
{
    // With a nonzero hold count, a SetChanged on this view during destruction marks it but never
    // calls PropagateChange.
    m_nHoldCount = 1;
    if (ClsView* parent = Parent()) {
        // Not among the parent's children, so it is taken from the parent's modals; that path also
        // updates the parent's shade and marks the parent changed.
        if (!parent->RemoveEntry(parent->m_children, this, true))
            parent->RemoveModalAt(this);
    }
    // The lists are taken out first, so a child that goes with them finds nothing here to reach back into.
    Entries children;
    Entries modals;
    SwapRelocatable(children, m_children);
    SwapRelocatable(modals, m_modals);
    // Empty entries are skipped; the locals give up their counted references only when the
    // destructor ends, after every link to this view is cleared.
    for (Entries* list : { &children, &modals }) {
        for (ClsPointer<ClsView>& entry : *list) {
            if (entry)
                entry->m_pParent.Free();
        }
    }
    // Each static that names this address is cleared, so routing and dialog code cannot reach this
    // view once it ends.
    if (s_pDefaultModal.Address() == this)
        s_pDefaultModal.Free();
    if (s_pClickView.Address() == this)
        s_pClickView.Free();
    if (s_pDragView.Address() == this)
        s_pDragView.Free();
}

// Recurses to the root, so a subclass that overrides scale at the root sets it for the whole tree.
int ClsView::scale() const
{
    ClsView const* parent = Parent();
    return parent ? parent->scale() : 1;
}

// Mouse hooks and the clickable and draggable tests answer false, so routing goes on to the
// children and no press is claimed; the other hooks do nothing and answer true.
bool ClsView::IsDraggable(int, int)
{
    return false;
}

bool ClsView::OnChange()
{
    return true;
}

bool ClsView::OnShow(bool)
{
    return true;
}

bool ClsView::OnDraw(ClsViewDraw&)
{
    return true;
}

bool ClsView::OnDraw2(ClsViewDraw&)
{
    return true;
}

bool ClsView::OnResize(int, int)
{
    return true;
}

bool ClsView::OnRotate(bool)
{
    return true;
}

bool ClsView::OnRescale()
{
    return true;
}

bool ClsView::OnHot()
{
    return true;
}

bool ClsView::OnCool()
{
    return true;
}

bool ClsView::OnMouseDown(int, int)
{
    return false;
}

bool ClsView::OnMouseMove(int, int)
{
    return false;
}

bool ClsView::OnMouseUp(int, int)
{
    return false;
}

bool ClsView::IsClickable(int, int)
{
    return false;
}

// Answering true means a click on a view that does not override this counts as handled in
// MouseDown and ends RouteMouseUp.
bool ClsView::OnClick(int, int)
{
    return true;
}

bool ClsView::OnDrag(int, int, int, int)
{
    return true;
}

bool ClsView::OnRelease(int, int, float, float)
{
    return true;
}

bool ClsView::OnScroll(int)
{
    return false;
}

bool ClsView::OnContext(int, int)
{
    return false;
}

bool ClsView::OnSetCursor(int, int, eCursor& cursor)
{
    cursor = cursorArrow;
    return false;
}

// A plain modal is centred by FitModal and raises the parent's shade; it is resized only when a
// subclass makes it fill.
bool ClsView::ModalIsCentered() const
{
    return true;
}

bool ClsView::ModalShadesParent() const
{
    return true;
}

bool ClsView::ModalFillsParent() const
{
    return false;
}

void ClsView::OnScrollIntoView(ClsRect&)
{
}

// Includes this view itself; a view with no parent ends the walk.
bool ClsView::IsAncestorOrSelf(ClsView const* view) const
{
    for (ClsView const* walk = this; walk; walk = walk->Parent()) {
        if (walk == view)
            return true;
    }
    return false;
}

bool ClsView::AddChild(ClsPointer<ClsView> child, ClsPointer<ClsView> before)
{
    // Held for the whole call: the hooks below may drop every other reference to the child.
    ClsPointer<ClsView> const held = child.Counted();
    if (!held)
        return false;
    // Set before the cycle check, so a child that is rejected still keeps the pointer it was
    // given.
    held->m_pThis = child.Weak();
    // The first test catches adding this view or one of its ancestors; the second catches a view
    // already below this one, a current child included.
    if (IsAncestorOrSelf(held.Get()) || held->IsAncestorOrSelf(this))
        return false;
    // Read while the old parent is still linked: a child moved from a tree of scale 2 into one of
    // scale 1 is rescaled.
    int const oldScale = held->scale();
    Entries::Node* position = nullptr;
    // Position stays null when before is empty or is not found among the children.
    for (Entries::Node* node = m_children.GetHead(); node && before; node = node->next) {
        if (node->data.Address() == before.Address()) {
            position = node;
            break;
        }
    }
    m_children.InsertBefore(position, held);
    // The old parent's RemoveEntry hides the child and clears its link; the relink and SetShow
    // below then show it again when this view is shown.
    if (ClsView* oldParent = held->Parent())
        oldParent->RemoveEntry(oldParent->m_children, held.Get(), true);
    held->m_pParent = m_pThis.Weak();
    if (held->scale() != oldScale)
        held->Rescale();
    held->SetShow(m_bShown);
    return true;
}

// A null address matches no entry. The counted copy keeps the view alive through its SetShow hook
// and the freeing of its entry, and the node stays in the list, empty, until Tidy removes it.
bool ClsView::RemoveEntry(Entries& list, ClsView* address, bool hide)
{
    for (ClsPointer<ClsView>& entry : list) {
        if (!address || entry.Address() != address)
            continue;
        ClsPointer<ClsView> const held = entry;
        if (hide)
            held->SetShow(false);
        held->m_pParent.Free();
        entry.Free();
        return true;
    }
    return false;
}

bool ClsView::RemoveChild(ClsPointer<ClsView> child)
{
    return RemoveEntry(m_children, child.Address(), true);
}

bool ClsView::RemoveAllChilds()
{
    Entries children;
    // Swapped out first, so a child added by an OnShow hook lands in the fresh list and not in the
    // one being walked.
    SwapRelocatable(children, m_children);
    for (ClsPointer<ClsView>& entry : children) {
        if (!entry)
            continue;
        entry->SetShow(false);
        entry->m_pParent.Free();
    }
    children.RemoveAll();
    SetChanged(true);
    return true;
}

ClsPointer<ClsView> ClsView::GetRoot() const
{
    ClsView const* root = this;
    while (ClsView const* parent = root->Parent())
        root = parent;
    // The root's own pointer, which holds no reference.
    return root->m_pThis;
}

// Current, rounded positions are added, and the root's own position is not: a child at x 10 inside
// a view at x 20 under the root adds 30.
void ClsView::LocalToRoot(int& x, int& y) const
{
    for (ClsView const* view = this; view->Parent(); view = view->Parent()) {
        x += Round(view->m_x.CurrentValue());
        y += Round(view->m_y.CurrentValue());
    }
}

void ClsView::ScrollIntoView(ClsRect rect) const
{
    for (ClsView const* view = this; view->Parent(); view = view->Parent()) {
        // Truncated final positions, unlike LocalToRoot, put the rectangle where the views will
        // stand; each parent may move it in OnScrollIntoView before the next ancestor sees it.
        rect.Translate(TruncatedFinal(view->m_x), TruncatedFinal(view->m_y));
        view->Parent()->OnScrollIntoView(rect);
    }
}

// The counted snapshot keeps every visited view alive even when a hook drops its entry; lastFirst
// walks from the tail.
template <typename Visit> void ClsView::ForEachLinked(Entries const& list, bool lastFirst, Visit visit)
{
    ClsArray<ClsPointer<ClsView>> held;
    for (ClsPointer<ClsView> const& entry : list) {
        if (entry)
            held.Add(entry.Counted());
    }
    size_t const count = held.GetCount();
    for (size_t i = 0; i < count; i++) {
        ClsView& view = *held[lastFirst ? count - 1 - i : i];
        // A hook called before may have taken this one out of the tree.
        if (view.Parent() == this)
            visit(view);
    }
}

void ClsView::SetAlpha(double alpha, int ms, AnimationType type, double base)
{
    if (alpha != m_alpha.FinalValue())
        SetOrAnimate(m_alpha, alpha, ms, type, base);
}

void ClsView::SetPosition(int x, int y, int ms, AnimationType type, double base)
{
    // When only one axis differs, both are still passed to SetOrAnimate, so the unchanged axis
    // also gets a 0 ms assignment or an animation to its current target.
    if (x == TruncatedFinal(m_x) && y == TruncatedFinal(m_y))
        return;
    SetOrAnimate(m_x, x, ms, type, base);
    SetOrAnimate(m_y, y, ms, type, base);
}

void ClsView::SetXPosition(int x, int ms, AnimationType type, double base)
{
    if (x != TruncatedFinal(m_x))
        SetOrAnimate(m_x, x, ms, type, base);
}

void ClsView::SetYPosition(int y, int ms, AnimationType type, double base)
{
    if (y != TruncatedFinal(m_y))
        SetOrAnimate(m_y, y, ms, type, base);
}

void ClsView::SetSize(int width, int height, int ms, AnimationType type, double base)
{
    if (width == TruncatedFinal(m_width) && height == TruncatedFinal(m_height))
        return;
    // OnResize and the modal fitting run hooks that may drop the last other reference to this
    // view.
    ClsPointer<ClsView> const held = m_pThis.Counted();
    SetOrAnimate(m_width, width, ms, type, base);
    SetOrAnimate(m_height, height, ms, type, base);
    // OnResize gets the requested size even while the values are still animating toward it.
    OnResize(width, height);
    ForEachLinked(m_modals, false, [this](ClsView& modal) { FitModal(modal); });
}

// Fitting comes before centring, so a filling modal is centred on its new size and lands at 0, 0.
// Example: a 300 by 200 modal on an 800 by 600 view goes to 250, 200.
void ClsView::FitModal(ClsView& modal)
{
    int const width = TruncatedFinal(m_width);
    int const height = TruncatedFinal(m_height);
    if (modal.ModalFillsParent())
        modal.SetSize(width, height, 0, kAtOnceType, kAtOnceBase);
    if (modal.ModalIsCentered()) {
        modal.SetPosition((width - TruncatedFinal(modal.m_width)) / 2, (height - TruncatedFinal(modal.m_height)) / 2, 0,
            kAtOnceType, kAtOnceBase);
    }
}

void ClsView::SetRotation(bool rotated)
{
    if (rotated == m_bRotated)
        return;
    ClsPointer<ClsView> const held = m_pThis.Counted();
    m_bRotated = rotated;
    OnRotate(rotated);
    // If OnRotate turned the state back through its own SetRotation call, that call has already
    // told the children.
    if (m_bRotated == rotated)
        ForEachLinked(m_children, true, [rotated](ClsView& child) { child.SetRotation(rotated); });
}

void ClsView::SetShow(bool shown)
{
    if (shown == m_bShown)
        return;
    ClsPointer<ClsView> const held = m_pThis.Counted();
    m_bShown = shown;
    // No pointer is over a view taken off the screen. Left hot, it would come back lit wherever it shows next,
    // as the stack's one Back button does on the next screen, until the pointer happened to pass over it.
    if (!shown && m_bHot) {
        m_bHot = false;
        OnCool();
    }
    OnShow(shown);
    // A hook that turned the state back has already told the children.
    if (m_bShown == shown)
        ForEachLinked(m_children, false, [shown](ClsView& child) { child.SetShow(shown); });
}

// No equality check: every call reaches the whole subtree.
void ClsView::Rescale()
{
    ClsPointer<ClsView> const held = m_pThis.Counted();
    OnRescale();
    ForEachLinked(m_children, false, [](ClsView& child) { child.Rescale(); });
}

bool ClsView::DoAnimation()
{
    return AdvanceAnimations(m_alpha, m_x, m_y, m_width, m_height);
}

// Clearing touches only this view. Setting stops at a view already marked, so a chain of marked
// views below the root is passed over once; under a hold the mark waits for ReleaseChanges.
void ClsView::SetChanged(bool changed)
{
    if (!changed) {
        m_bChanged = false;
        return;
    }
    if (m_bChanged)
        return;
    m_bChanged = true;
    if (m_nHoldCount == 0)
        PropagateChange();
}

void ClsView::PropagateChange()
{
    if (ClsView* parent = Parent())
        parent->SetChanged(true);
    else
        OnChange();
}

bool ClsView::HoldChanges()
{
    // Holds nest: two holds need two releases before the change is passed on.
    m_nHoldCount++;
    return true;
}

bool ClsView::ReleaseChanges()
{
    if (m_nHoldCount == 0)
        return true;
    if (--m_nHoldCount == 0 && m_bChanged) {
        PropagateChange();
        Tidy();
    }
    return true;
}

void ClsView::Tidy()
{
    for (Entries* list : { &m_children, &m_modals }) {
        // The next node is read before Remove, so dropping an empty entry does not break the walk.
        for (Entries::Node* node = list->GetHead(); node;) {
            Entries::Node* next = node->next;
            if (node->data)
                node->data->Tidy();
            else
                list->Remove(node);
            node = next;
        }
    }
}

bool ClsView::PushModal(ClsPointer<ClsView> modal)
{
    ClsPointer<ClsView> const held = modal.Counted();
    if (!held)
        return false;
    // The drag view is let go so it does not go on following moves under the modal.
    if (s_pDragView) {
        s_pDragView.Free();
        s_bDrag = false;
    }
    held->m_pThis = modal.Weak();
    held->DropHover();
    // The tail is the top modal, the one routing asks first.
    m_modals.AddTail(held);
    held->m_pParent = m_pThis.Weak();
    FitModal(*held);
    UpdateModalShade();
    SetChanged(true);
    return true;
}

bool ClsView::PopModal()
{
    // Entries RemoveModal emptied are not modals: the last real one is the top.
    while (m_modals.GetTail() && !m_modals.GetTail()->data)
        m_modals.RemoveTail();
    // An empty result still updates the shade and marks the view changed.
    ClsPointer<ClsView> const modal = m_modals.RemoveTail();
    if (modal) {
        // The focus and hover are dropped while the modal is still counted and still linked.
        DropFocusWithin(*modal);
        modal->DropHover();
        modal->m_pParent.Free();
    }
    UpdateModalShade();
    SetChanged(true);
    return true;
}

bool ClsView::RemoveModal(ClsPointer<ClsView> modal)
{
    // Asked while the entry still holds the modal, which it may hold the last reference to.
    for (ClsPointer<ClsView> const& entry : m_modals) {
        if (entry && entry.Address() == modal.Address()) {
            DropFocusWithin(*entry);
            entry->DropHover();
            break;
        }
    }
    return RemoveModalAt(modal.Address());
}

void ClsView::DropFocusWithin(ClsView const& leaving)
{
    ClsFocusView const* const focus = ClsFocusView::s_pFocus.Get();
    if (focus && focus->IsAncestorOrSelf(&leaving))
        ClsFocusView::ClearFocus();
}

void ClsView::DropHover()
{
    ClsPointer<ClsView> const held = m_pThis.Counted();
    if (m_bHot) {
        m_bHot = false;
        OnCool();
    }
    ForEachLinked(m_children, false, [](ClsView& child) { child.DropHover(); });
    ForEachLinked(m_modals, false, [](ClsView& modal) { modal.DropHover(); });
}

bool ClsView::RemoveModalAt(ClsView* address)
{
    if (!RemoveEntry(m_modals, address, false))
        return false;
    UpdateModalShade();
    SetChanged(true);
    return true;
}

void ClsView::UpdateModalShade()
{
    bool shades = false;
    for (ClsPointer<ClsView> const& modal : m_modals) {
        if (modal && modal->ModalShadesParent()) {
            shades = true;
            break;
        }
    }
    // 128 as soon as one modal shades; an animation is started on every call, even when the target
    // is unchanged.
    m_shade.AddAnimation(shades ? 128 : 0, animationSpeedMedium, animationEaseOut, 1.2);
}

bool ClsView::Draw(ClsViewDraw& node)
{
    // Cleared before the hooks run, so a change they raise marks the view again and is passed on.
    m_bChanged = false;
    OnDraw(node);
    DrawEntries(m_children, node);
    OnDraw2(node);
    ClsAnimatedValue right;
    right = TruncatedFinal(m_width);
    // The shade: a black rectangle of the view's final size carrying m_shade, above the children
    // and beneath the modals.
    node.Add(new ClsRectDraw(
        ClsAnimatedValue(), 0, right, TruncatedFinal(m_height), ClsColour(colourRGB { 0, 0, 0 }), m_shade));
    DrawEntries(m_modals, node);
    return true;
}

void ClsView::VisibleRows(int& top, int& bottom) const
{
    top = 0;
    bottom = TruncatedFinal(m_height);
    // The view's top in each ancestor's rows, at both ends of every move on the way up.
    double nearest = 0;
    double farthest = 0;
    // The root's own y is never added. Example: a view scrolling from y 0 to y -200 inside a root
    // 400 tall gets nearest -200 and farthest 0, so rows 0 to 600 are kept, covering both ends of
    // the scroll.
    for (ClsView const* view = this; ClsView const* parent = view->Parent(); view = parent) {
        nearest += std::min(view->m_y.CurrentValue(), view->m_y.FinalValue());
        farthest += std::max(view->m_y.CurrentValue(), view->m_y.FinalValue());
        top = std::max(top, int(std::floor(-farthest)));
        bottom = std::min(bottom, int(std::ceil(double(TruncatedFinal(parent->m_height)) - nearest)));
    }
}

void ClsView::DrawEntries(Entries const& list, ClsViewDraw& node)
{
    int const width = TruncatedFinal(m_width);
    // Only the rows the ancestors can show: a list's content as tall as hundreds of rows builds the few on
    // screen, not every row at every change.
    int top, bottom;
    VisibleRows(top, bottom);
    // Each entry is advanced before the test, the ones then skipped included; the shown flag plays
    // no part here.
    for (ClsPointer<ClsView> const& entry : list) {
        if (!entry)
            continue;
        ClsView& view = *entry;
        view.DoAnimation();
        // Where the view is and where it is going together: one that fades in or slides in is drawn from
        // its first frame, one that fades or slides out until it has gone.
        double const alpha = std::max(view.m_alpha.CurrentValue(), view.m_alpha.FinalValue());
        int const xNow = Round(view.m_x.CurrentValue()), xFinal = Round(view.m_x.FinalValue());
        int const yNow = Round(view.m_y.CurrentValue()), yFinal = Round(view.m_y.FinalValue());
        // Example: a child 300 wide sliding from x 0 to x -300 in a view 800 wide gives 300 >= 0
        // and -300 < 800, so it is drawn until it has gone.
        bool const visible = alpha > 0 && std::max(xNow, xFinal) + TruncatedFinal(view.m_width) >= 0
            && std::min(xNow, xFinal) < width && std::max(yNow, yFinal) + TruncatedFinal(view.m_height) >= top
            && std::min(yNow, yFinal) < bottom;
        if (!visible)
            continue;
        auto* child = new ClsViewDraw(view.m_alpha, view.m_x, view.m_y, view.m_width, view.m_height);
        node.Add(child);
        view.Draw(*child);
    }
}
