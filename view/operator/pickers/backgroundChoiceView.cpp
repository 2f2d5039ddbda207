/*
 * A two-column table of background tiles for one level of the content catalogue. Init fetches that
 * level's index. Each entry of the index is classified as a folder, gradient, picture or video,
 * and gets one tile. Own-picture and own-colour tiles are added where files can be chosen. m_items
 * runs in step with the cells, so ItemAt maps a cell back to its item. Picking a tile sets the
 * pending background fields, and SelectionChanged makes them current, rebuilds the tiles and calls
 * the callback. Folders push another view of this class with a longer prefix and the same
 * callback, and colour editor changes are merged through a timer.
 */
#include "view/operator/pickers/backgroundChoiceView.h"

#include "app/corePlayer.h"
#include "core/base/trace.h"
#include "core/formats/propertyList.h"
#include "core/formats/xml.h"
#include "core/formats/xmlParser.h"
#include "gui/graphics/shapeDraw.h"
#include "gui/views/platformServices.h"
#include "gui/widgets/messageView.h"
#include "gui/widgets/stackView.h"
#include "view/operator/pickers/backgroundColourView.h"
#include "view/operator/pickers/ownBackground.h"
#include "view/operator/rows.h"
#include "view/output/backgroundHelper.h"

#include <algorithm>
#include <utility>

namespace {

constexpr colourRGB g_tileGrey { 128, 128, 128 };
constexpr int g_tileTextSize = 12;
// Between and beside the two columns of tiles.
constexpr int g_tileMargin = 20;

bool HasBackslashOrControl(ClsString const& text)
{
    for (char const* p = text; *p; ++p) {
        // The cast to unsigned char keeps bytes above 127 from comparing as negative, so they are
        // not taken as control characters.
        unsigned char const c = static_cast<unsigned char>(*p);
        if (c == '\\' || c < ' ' || c == 0x7f)
            return true;
    }
    return false;
}

// Whether a name of the index stays inside "visual/", alone and joined to the level's prefix (as a folder's
// name is, with its "/").
bool StaysInside(ClsString const& value, ClsString const& prefix)
{
    // The name must pass both checks, bare and joined to the prefix, and must contain no backslash
    // or control byte.
    return ClsBackgroundHelper::IsSafeName(value) && ClsBackgroundHelper::IsSafeName(prefix + value + "/")
        && !HasBackslashOrControl(value);
}

bool Has(ClsVariant const& entry, char const* key)
{
    return entry.GetMapItem(key).GetType() != ClsVariant::variantNull;
}

colourRGB ColourOf(ClsVariant const& colour)
{
    auto channel
        = [&](char const* key) { return static_cast<unsigned char>(colour.GetMapItem(key).GetInteger() & 0xFF); };
    return colourRGB { channel("Red"), channel("Green"), channel("Blue") };
}

bool SameColour(colourRGB a, colourRGB b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

} // namespace

ClsBackgroundChoiceView::ClsBackgroundChoiceView()
    : m_pTimer(ClsViewTimer::MakeLoopTimer())
{
}

ClsBackgroundChoiceView::~ClsBackgroundChoiceView()
{
    // The timer and the server request were both given this view as their target, so both are let
    // go before the members are freed.
    m_pTimer->Stop();
    ClsServerRequest::Abandon(this);
    m_pColourView.Free();
    ClsTable2DView::Free();
}

bool ClsBackgroundChoiceView::Init(ClsString const& name)
{
    m_name = name;
    // Two tile columns per row.
    bool const ready = ClsTable2DView::Init(2);
    SetTitle("Background");
    // The path is held plain: the printer percent-encodes it, keeping the "/". The index is a small list; a
    // reply larger than any picture is no index. With no content host the own tiles are all there is.
    ClsServerRequest::eStart const started = ClsServerRequest::Fetch("/contentV1/visual2/" + m_name + "index.plist",
        this, ClsBackgroundHelper::s_downloadLimit, [this](ClsServerReply const& reply) { OnIndex(reply); });
    // If the fetch did not start, the index counts as ended at once.
    m_bRequested = started == ClsServerRequest::eStarted;
    m_bIndexEnded = !m_bRequested;
    // Builds the tiles that need no index now; OnIndex builds again once the index arrives.
    ReloadAll();
    return ready;
}

void ClsBackgroundChoiceView::SetSelection(ClsString const& name, colourRGB from, colourRGB to)
{
    m_current = name;
    m_currentFrom = from;
    m_currentTo = to;
}

bool ClsBackgroundChoiceView::SetCallback(ClsPointer<ClsView> view, ClsViewCallback callback)
{
    m_callback.Set(view, callback);
    return true;
}

bool ClsBackgroundChoiceView::Classify(ClsVariant const& entry, ClsString const& prefix, Item& item)
{
    if (entry.GetType() != ClsVariant::variantMap)
        return false;
    // Any path key whose value would leave the folder rejects the whole entry, even if another key
    // pair would have classified it.
    for (char const* key : { "link", "Picture", "PictureSmall", "video", "videoSmall" }) {
        if (Has(entry, key) && !StaysInside(entry.GetMapItem(key).GetString(), prefix))
            return false;
    }
    // Resets the item so nothing of the caller's value is left. An entry matching none of the
    // branches keeps the type Item() gave it, and is accepted only if that type is not typeNone.
    item = Item();
    // A link wins over colours, colours over pictures, pictures over video. The link is stored
    // bare because OpenFolder joins it to m_name.
    if (Has(entry, "link")) {
        item.type = Item::typeFolder;
        item.link = entry.GetMapItem("link").GetString();
    } else if (Has(entry, "ColourFrom") && Has(entry, "ColourTo")) {
        item.type = Item::typeGradient;
        item.colourFrom = ColourOf(entry.GetMapItem("ColourFrom"));
        item.colourTo = ColourOf(entry.GetMapItem("ColourTo"));
    } else if (Has(entry, "Picture") && Has(entry, "PictureSmall")) {
        item.type = Item::typePicture;
        // The file names are joined to the level's prefix; for example, prefix "a/" and "x.jpg"
        // give "a/x.jpg".
        item.file = prefix + entry.GetMapItem("Picture").GetString();
        item.fileSmall = prefix + entry.GetMapItem("PictureSmall").GetString();
    } else if (Has(entry, "video") && Has(entry, "videoSmall")) {
        item.type = Item::typeVideo;
        item.file = prefix + entry.GetMapItem("video").GetString();
        item.fileSmall = prefix + entry.GetMapItem("videoSmall").GetString();
    }
    return item.type != Item::typeNone;
}

int ClsBackgroundChoiceView::TileWidth() const
{
    // For example, a width of 420 gives (420 - 20) / 2 = 200 per tile, and a height of 200 * 9 /
    // 16 = 112. Widths below the margin give 0.
    return std::max(0, (FinalWidth(*this) - g_tileMargin) / 2);
}

int ClsBackgroundChoiceView::TileHeight() const
{
    return TileWidth() * 9 / 16;
}

void ClsBackgroundChoiceView::AddTile(ClsPointer<ClsBackgroundView> tile, Item const& item)
{
    SizeAtOnce(*tile, TileWidth(), TileHeight());
    // Each cell and its item are appended together, so item n matches cell n in order, as ItemAt
    // expects.
    AddCell(ViewRow(0, tile, true));
    m_items.AddTail(item);
}

void ClsBackgroundChoiceView::AddSpecialTile(char const* label)
{
    ClsPointer<ClsBackgroundView> tile(new ClsBackgroundView);
    tile->Init();
    SizeAtOnce(*tile, TileWidth(), TileHeight());
    tile->SetFolder(g_tileGrey, label, g_tileTextSize);
    Item item;
    item.type = Item::typeFolder;
    // A special tile's link is its label, which OnCellSelected compares with strMyPhotos.
    item.link = label;
    item.special = true;
    AddTile(tile, item);
}

bool ClsBackgroundChoiceView::ReloadAll()
{
    // The old tiles go only once the new ones hold their helpers, so no picture is read or fetched again.
    ClsList<ClsPointer<ClsTableRowView>> previous;
    for (unsigned long row = 0; row < GetRows(); row++) {
        for (unsigned long column = 0; column < GetColumns(); column++) {
            ClsPointer<ClsTableRowView> cell;
            if (GetCell(row, column, cell) && cell)
                previous.AddTail(cell);
        }
    }
    RemoveAllCells();
    m_items.RemoveAll();
    // Records the width the tiles were built at; 0 means they were built before the view had a
    // size.
    m_nBuiltWidth = TileWidth();
    // What needs no content host is there whatever the index did, the own colours at the top level too, where
    // they are reached without the catalogue's gradients folder.
    if (canChooseFile() && m_name.IsEmpty()) {
        AddSpecialTile(strMyPhotos);
        AddSpecialTile(strMyColour);
    }
    if (canChooseFile() && m_name == strGradientFolder)
        AddSpecialTile(strMyColour);
    // An own background that is currently chosen appears at the top level as a tile of its own,
    // typed as a video when its name contains ".webm".
    if (m_name.IsEmpty() && IsOwnBackground(m_current)) {
        Item own;
        own.type = m_current.Find(".webm") != ClsString::NotFound ? Item::typeVideo : Item::typePicture;
        own.file = m_current;
        own.fileSmall = OwnSmallFile(m_current);
        AddItemTile(own);
    }
    ClsArray<ClsVariant> const& entries = m_index.GetMapItem("backgrounds").GetArray();
    // Until a map-typed index has arrived, this loop adds nothing.
    for (unsigned long i = 0; m_index.GetType() == ClsVariant::variantMap && i < entries.GetCount(); i++) {
        Item item;
        if (Classify(entries[i], m_name, item))
            AddItemTile(item);
    }
    return FinishedCells();
}

void ClsBackgroundChoiceView::AddItemTile(Item const& item)
{
    // Whether a tile is marked selected is fixed when it is made; a change of selection rebuilds
    // every tile through ReloadAll.
    ClsPointer<ClsBackgroundChoiceItemView> tile(new ClsBackgroundChoiceItemView(IsSelected(item)));
    tile->Init();
    SizeAtOnce(*tile, TileWidth(), TileHeight());
    if (item.type == Item::typeGradient)
        tile->SetGradFill(item.colourFrom, item.colourTo);
    else if (item.type == Item::typeFolder)
        tile->SetFolder(g_tileGrey, item.link, g_tileTextSize);
    else if (item.fileSmall == item.file)
        tile->SetImageOrVideo(item.fileSmall); // an own video is its own small picture
    else
        tile->SetImage(item.fileSmall);
    AddTile(tile, item);
}

bool ClsBackgroundChoiceView::OnResize(int width, int height)
{
    ClsTable2DView::OnResize(width, height);
    // Only the first resize to a positive width rebuilds, because the tiles made at width 0 had no
    // size; later resizes keep the tiles.
    if (m_nBuiltWidth == 0 && TileWidth() > 0)
        ReloadAll();
    return true;
}

bool ClsBackgroundChoiceView::IsSelected(Item const& item) const
{
    switch (item.type) {
    case Item::typePicture:
    case Item::typeVideo:
        return item.file == m_current;
    case Item::typeGradient:
        // A gradient is selected only when no file is current and both colours match.
        return m_current.IsEmpty() && SameColour(item.colourFrom, m_currentFrom)
            && SameColour(item.colourTo, m_currentTo);
    default:
        return false;
    }
}

ClsBackgroundChoiceView::Item const* ClsBackgroundChoiceView::ItemAt(unsigned long row, unsigned long column) const
{
    // For example, row 3, column 1 with two columns gives index 7, found by walking the list from
    // its head.
    unsigned long const index = row * GetColumns() + column;
    unsigned long i = 0;
    for (Item const& item : m_items) {
        if (i++ == index)
            return &item;
    }
    return nullptr;
}

bool ClsBackgroundChoiceView::OnCellSelected(unsigned long row, unsigned long column)
{
    ClsPointer<ClsTableRowView> cell;
    // Cells with no view or no item do nothing and still answer true.
    if (!GetCell(row, column, cell) || !cell)
        return true;
    Item const* item = ItemAt(row, column);
    if (!item)
        return true;
    if (item->special && item->link == strMyPhotos) {
        // Own pictures cannot be chosen while the player plays.
        if (ClsCorePlayer::GetSingleton()->isPlaying()) {
            ClsMessageView::Show("PsalmLantern", "Please stop playback whilst chosing user pictures.");
            return true;
        }
        return ChoosePicture();
    }
    // The only other special tile is the own-colour one.
    if (item->special)
        return OpenColourEditor();
    switch (item->type) {
    case Item::typeGradient:
        // Choosing a gradient clears the file fields and choosing a file zeroes the colours, so
        // the pending background holds only one kind.
        m_background.Free();
        m_backgroundSmall.Free();
        m_colourFrom = item->colourFrom;
        m_colourTo = item->colourTo;
        return SelectionChanged();
    case Item::typePicture:
    case Item::typeVideo:
        m_background = item->file;
        m_backgroundSmall = item->fileSmall;
        m_colourFrom = colourRGB {};
        m_colourTo = colourRGB {};
        return SelectionChanged();
    case Item::typeFolder:
        return OpenFolder(*item);
    default:
        return true;
    }
}

bool ClsBackgroundChoiceView::OpenFolder(Item const& item)
{
    auto* stack = ClsStackView::Of(*this);
    if (!stack)
        return true;
    ClsPointer<ClsBackgroundChoiceView> folder(new ClsBackgroundChoiceView);
    folder->SetSelection(m_current, m_currentFrom, m_currentTo);
    folder->Init(m_name + item.link + "/");
    folder->m_callback = m_callback;
    // The new level gets the current selection and the same callback, so a choice made deep inside
    // folders reaches the same target. Its prefix grows, for example from "a/" with "b" to "a/b/".
    return stack->PushView(folder, ClsPointer<ClsStackableView>(GetThis()));
}

bool ClsBackgroundChoiceView::OpenColourEditor()
{
    auto* stack = ClsStackView::Of(*this);
    if (!stack)
        return true;
    ClsPointer<ClsBackgroundColourView> editor(new ClsBackgroundColourView);
    editor->Init();
    // Every change in the editor arrives at OnBackgroundColourChange.
    editor->SetCallback(GetThis(), ViewCallback(&ClsBackgroundChoiceView::OnBackgroundColourChange));
    return stack->PushView(editor, ClsPointer<ClsStackableView>(GetThis()));
}

bool ClsBackgroundChoiceView::ChoosePicture()
{
    ClsList<ClsString> extensions;
    for (char const* extension : { "jpg", "jpeg", "png", "tiff", "webm" })
        extensions.AddTail(extension);
    ClsList<ClsString> paths;
    // If the file dialog gives nothing, nothing changes.
    if (!chooseFiles(extensions, paths))
        return false;
    bool chosen = false;
    for (ClsString const& path : paths) {
        ClsString extension;
        // An unsupported path ends the choice at once with a message.
        if (!OwnBackgroundExtension(path, extension)) {
            ClsMessageView::Show("Error", "Only JPG, PNG, TIFF or WEBM files are supported.");
            return false;
        }
        ClsString file;
        ClsString fileSmall;
        eOwnImport const imported = ImportOwnBackground(path, extension, scale(), file, fileSmall);
        // An unreadable file is reported; any other result that is not an import is skipped
        // silently. Each imported file overwrites the pending one, so the last import wins.
        if (imported == eOwnImport::unreadable)
            ClsMessageView::Show("Error", "Failed to load picture");
        if (imported != eOwnImport::imported)
            continue;
        m_background = file;
        m_backgroundSmall = fileSmall;
        m_colourFrom = colourRGB {};
        m_colourTo = colourRGB {};
        chosen = true;
    }
    // The callback runs only when at least one file was imported.
    return chosen && SelectionChanged();
}

bool ClsBackgroundChoiceView::SelectionChanged()
{
    // The pending fields become the current selection, so the rebuilt tiles mark the new choice.
    m_current = m_background;
    m_currentFrom = m_colourFrom;
    m_currentTo = m_colourTo;
    ReloadAll();
    return m_callback.Call(GetThis());
}

void ClsBackgroundChoiceView::OnIndex(ClsServerReply const& reply)
{
    // The index counts as ended even on failure; a bad reply leaves the previous index and tiles
    // as they were.
    m_bIndexEnded = true;
    if (!reply.IsGood())
        return;
    ClsString const text = reply.Text();
    ClsXml document;
    ClsString error;
    if (!ClsXmlParser().Parse(text, document, error)) {
        Trace("Error: %s\n", static_cast<char const*>(error));
        return;
    }
    // The property list is the document's first element; a declaration or doctype may come before it.
    ClsXml* root = document.GetFirstChild();
    while (root && root->GetNodeType() != ClsXml::Element)
        root = root->GetNextSibling();
    ClsVariant index;
    if (!loadPropertyList(root, index) || index.GetType() != ClsVariant::variantMap)
        return;
    // Only a map replaces the index.
    m_index = std::move(index);
    ReloadAll();
}

bool ClsBackgroundChoiceView::OnBackgroundColourChange(ClsPointer<ClsView> sender)
{
    // The counted pointer keeps the editor alive until the timer fires.
    m_pColourView = sender.Counted();
    m_pTimer->Stop();
    // Restarting the timer on each change means a burst of changes within kColourDelayMs gives one
    // SelectionChanged with the latest colours. Message id 0 is the one OnMessage acts on.
    m_pTimer->Start(this, 0, kColourDelayMs);
    return true;
}

bool ClsBackgroundChoiceView::OnMessage(int id, void*)
{
    // Other message ids are ignored.
    if (id != 0)
        return true;
    m_pTimer->Stop();
    auto* editor = dynamic_cast<ClsBackgroundColourView*>(m_pColourView.Get());
    // If the editor is gone or is not a colour editor, nothing changes.
    if (!editor)
        return true;
    m_background.Free();
    m_backgroundSmall.Free();
    m_colourFrom = editor->GetColourFrom();
    m_colourTo = editor->GetColourTo();
    return SelectionChanged();
}

bool ClsBackgroundChoiceItemView::OnDraw(ClsViewDraw& node)
{
    ClsBackgroundView::OnDraw(node);
    if (m_bSelected) {
        int const width = int(GetWidth().FinalValue());
        int const height = int(GetHeight().FinalValue());
        // The selected tile gets a white rounded frame, inset one pixel from its edges.
        node.Add(new ClsRoundedRectDraw(AtOnce(1), AtOnce(1), AtOnce(width - 1), AtOnce(height - 1),
            ClsColour(colourRGB { 255, 255, 255 }), AtOnce(255), 2, 3));
    }
    return true;
}
