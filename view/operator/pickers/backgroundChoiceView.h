// ClsBackgroundChoiceView: the screen on which the operator picks a background for the output, a grid of two
// columns of 16:9 tiles: the catalogue the content host publishes as a property list, folder by folder (each
// folder a chooser of its own, pushed above its parent), and the own tiles: at the top level one that imports
// the operator's own pictures and videos into "visual/User/" and one that opens the gradient editor (also the
// first tile of "Gradient Fills/"), followed there by the current own picture or video, outlined, which the
// catalogue does not list. It stores nothing: each choice goes to the owner's callback, which reads the four result
// members. The display settings and the slide editor own it.
//
// Names from the index are outside input arriving over plain HTTP: an entry whose names would leave "visual/"
// never becomes a tile. What needs no host (the own tiles) is there offline too.
//
// Loop thread only: the index's answer comes from the application's socket poll, the colour timer posts its
// tick to the application's loop, and the own-file import blocks the loop while the platform's chooser runs
// and while it copies and shrinks the files.
#pragma once

#include "app/serverRequest.h"
#include "core/base/colourPacking.h"
#include "core/base/list.h"
#include "core/formats/variant.h"
#include "core/system/messageloop.h"
#include "gui/tables/table2DView.h"
#include "gui/views/viewTimer.h"
#include "gui/views/widgetCallback.h"
#include "view/output/backgroundView.h"

#include <memory>

class ClsBackgroundChoiceView : public ClsTable2DView, public ClsMessageTarget {
public:
    // One tile.
    struct Item {
        enum eType : int { typeNone = 0, typeGradient = 1, typePicture = 2, typeVideo = 3, typeFolder = 4 };

        int type = typeNone; // a folder, or one of the two special tiles
        bool special = false; // the own-files or own-colours tile, by its link
        ClsString link; // the folder's name, or the special tile's label
        colourRGB colourFrom {};
        colourRGB colourTo {};
        ClsString file; // the level's prefix and the entry's "Picture" or "video"
        ClsString fileSmall; // the level's prefix and the entry's "PictureSmall" or "videoSmall"
    };

    static constexpr char const* strMyPhotos = "My Photos or Videos";
    static constexpr char const* strMyColour = "Choose own colours";
    // The folder whose level has the own-colours tile, exactly so written.
    static constexpr char const* strGradientFolder = "Gradient Fills/";
    // The delay from the gradient editor's last change to the report to the owner.
    static constexpr int kColourDelayMs = 300;

    ClsBackgroundChoiceView();
    // Stops the timer and abandons the index's request; the owner is not released (it was never counted).
    ~ClsBackgroundChoiceView() override;

    // The level of the folder prefix name ("" the top, else ending in "/"): connects to the content host (the
    // setting "data_host"; none: no connection) and shows the own tiles; the catalogue's tiles follow when its
    // index arrives. Returns the grid's Init.
    bool Init(ClsString const& name);
    // The background that is current, outlined at the next rebuild. Before Init.
    void SetSelection(ClsString const& name, colourRGB from, colourRGB to);
    // The owner is held weakly: it lies below the chooser in the stack and outlives it. True.
    bool SetCallback(ClsPointer<ClsView> view, ClsViewCallback callback);

    // Classifies an entry of the index on the level of prefix: folder ("link"), gradient ("ColourFrom" and
    // "ColourTo", their channels' low 8 bits), picture ("Picture" and "PictureSmall"), video ("video" and
    // "videoSmall"), in that order. False for anything else, and for an entry any of whose names, joined to
    // the prefix, would leave "visual/" or holds a backslash or a control character.
    static bool Classify(ClsVariant const& entry, ClsString const& prefix, Item& item);

    // Rebuilds the tiles from the index, the current choice outlined. A helper's picture survives the rebuild:
    // the new tiles take it over before the old ones let go.
    bool ReloadAll();
    // Imports own files chosen on the platform's chooser into "visual/User/" and makes the last good one the
    // choice. False when the chooser was cancelled, an extension is refused, or no file became the choice.
    bool ChoosePicture();
    // Makes the result members current, rebuilds, and tells the owner; the owner's answer, or true.
    bool SelectionChanged();
    bool IsSelected(Item const& item) const;

    bool OnCellSelected(unsigned long row, unsigned long column) override;
    // The tiles built before the chooser had a width are built again at its first size.
    bool OnResize(int width, int height) override;

    // The gradient editor's callback on every change: the report waits until no change came for 300 ms. True.
    bool OnBackgroundColourChange(ClsPointer<ClsView> sender);
    // The colour timer's tick (id 0): reports the editor's two colours as the choice.
    bool OnMessage(int id, void* data) override;

    // Test seam: the tick source in place of the timer on the application's loop.
    void SetTimer(std::unique_ptr<ClsViewTimer> timer) { m_pTimer = std::move(timer); }

    ClsList<Item> const& GetItems() const { return m_items; }
    ClsString const& GetName() const { return m_name; }
    ClsString const& GetCurrent() const { return m_current; }
    bool IsRequested() const { return m_bRequested; }
    // Whether the index's fetch is over: answered, failed, or never begun for want of a host.
    bool IsIndexEnded() const { return m_bIndexEnded; }

    // The result, read by the owner in its callback: the file relative to "visual/" (empty for a gradient),
    // its small picture, and the gradient's colours (zero for a file).
    ClsString m_background;
    ClsString m_backgroundSmall;
    colourRGB m_colourFrom {};
    colourRGB m_colourTo {};

private:
    // The tile's size from the chooser's width: two columns, 16:9.
    int TileWidth() const;
    int TileHeight() const;
    void AddTile(ClsPointer<ClsBackgroundView> tile, Item const& item);
    // The special tile of the label, a grey tile with the label, when the platform offers a file chooser.
    void AddSpecialTile(char const* label);
    // A catalogue or own tile, outlined when it is the current background.
    void AddItemTile(Item const& item);
    bool OpenFolder(Item const& item);
    // The index's answer: a good property list becomes the catalogue's tiles.
    void OnIndex(ClsServerReply const& reply);
    bool OpenColourEditor();
    // The item shown in the cell, walking the grid row by row; null past the last.
    Item const* ItemAt(unsigned long row, unsigned long column) const;

    ClsList<Item> m_items; // one per tile, in tile order
    ClsString m_name; // this level's folder prefix
    ClsString m_current; // the current background's file
    colourRGB m_currentFrom {};
    colourRGB m_currentTo {};
    bool m_bRequested = false;
    bool m_bIndexEnded = false;
    ClsVariant m_index; // null until a good index arrived
    ClsWidgetCallback m_callback; // the owner, weak
    std::unique_ptr<ClsViewTimer> m_pTimer;
    ClsPointer<ClsView> m_pColourView; // counted: the editor that reported last
    int m_nBuiltWidth = 0; // the tile width of the last build
};

// A catalogue tile: the background view of the tile's small picture, gradient or folder label, outlined in
// white when it is the current background.
class ClsBackgroundChoiceItemView : public ClsBackgroundView {
public:
    explicit ClsBackgroundChoiceItemView(bool selected = false)
        : m_bSelected(selected)
    {
    }

    bool IsSelected() const { return m_bSelected; }
    bool OnDraw(ClsViewDraw& node) override;

private:
    bool m_bSelected;
};
