// What the record contract suite (recordContractTest.cpp) needs to know of each record class: its set, how
// to create its tables, distinct sample records, the statements its Part gives, and filter parameters it
// accepts and refuses. A new record class adds its specialisation here and its type to the suite's list.
#pragma once

#include "core/httpParameter.h"
#include "data/currency.h"
#include "data/subscribable.h"
#include "tests/data/slideTables.h"

#include <string>
#include <utility>
#include <vector>

template <typename T> struct RecordContract;

template <> struct RecordContract<ClsCurrency> {
    using Set = ClsCurrencySet;
    static bool CreateTables() { return ClsCurrency::Upgrade(0, 1); }
    static ClsCurrency Sample(int n)
    {
        ClsCurrency currency;
        std::string number = std::to_string(n);
        currency.name = ("Sample currency " + number + "'s").c_str();
        currency.format = ("C" + number + "%.2lf").c_str();
        currency.code = ("s" + number).c_str();
        return currency;
    }
    static void Change(ClsCurrency& currency) { currency.format += " changed"; }
    static constexpr char const* insertSql = "INSERT INTO Currencies(id, name, format, code) VALUES(?, ?, ?, ?)";
    static constexpr char const* updateSql = "UPDATE Currencies SET name = ?, format = ?, code = ? WHERE id = ?";
    static constexpr char const* selectSql = "SELECT id, name, format, code FROM Currencies";
    static ClsHttpParameter FilterFinding(ClsCurrency const& currency) { return { "name", currency.name }; }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        return { { "format", "x" }, { "id", "1 OR 1=1" } };
    }
};

template <> struct RecordContract<ClsSubscribable> {
    using Set = ClsSubscribableSet;
    static bool CreateTables() { return ClsSubscribable::Upgrade(0, 1); }
    static ClsSubscribable Sample(int n)
    {
        ClsSubscribable subscribable;
        std::string number = std::to_string(n);
        subscribable.name = ("Tier " + number).c_str();
        subscribable.stripeCode = ("price_" + number).c_str();
        subscribable.paddleCode = ("pri_" + number + "'x").c_str();
        subscribable.bits = 1L << n;
        return subscribable;
    }
    static void Change(ClsSubscribable& subscribable) { subscribable.bits |= 1; }
    static constexpr char const* insertSql
        = "INSERT INTO Subscribables(id, name, stripeCode, paddleCode, bits) VALUES(?, ?, ?, ?, ?)";
    static constexpr char const* updateSql
        = "UPDATE Subscribables SET name = ?, stripeCode = ?, paddleCode = ?, bits = ? WHERE id = ?";
    static constexpr char const* selectSql = "SELECT id, name, stripeCode, paddleCode, bits FROM Subscribables";
    static ClsHttpParameter FilterFinding(ClsSubscribable const& subscribable)
    {
        return { "paddleCode", subscribable.paddleCode };
    }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        return { { "price", "1" }, { "bits", "2 OR 1" } };
    }
};

// The contract's set of slides holds free slides, the kind the slide screens keep and synchronise.
class ClsFreeSlideSet : public ClsSlideSet {
public:
    ClsFreeSlideSet()
        : ClsSlideSet(false)
    {
    }
};

template <> struct RecordContract<ClsSlide> {
    using Set = ClsFreeSlideSet;
    static bool CreateTables() { return CreateSlideTables(); }
    static ClsSlide Sample(int n)
    {
        ClsSlide slide;
        std::string number = std::to_string(n);
        slide.idFolder = n % 6 + 1; // one of the default folders
        slide.sequence = n;
        slide.name = ("Notice " + number + "'s").c_str();
        slide.SetText(("Verse " + number + "\nline two\n\nChorus").c_str());
        slide.font = "inter-regular.ttf";
        slide.fontSize = 40 + n;
        slide.lines = n;
        slide.align = n % 4;
        slide.background = ("User/picture" + number + ".png").c_str();
        slide.colourFrom = -16776961L + n; // a red channel of 255 packs negative
        slide.colourTo = 0x00FF0000L + n;
        return slide;
    }
    static void Change(ClsSlide& slide)
    {
        slide.SetText(slide.content + "\n\nEnd");
        slide.sequence += 10;
    }
    static constexpr char const* insertSql
        = "INSERT INTO Slides(id, idUser, idFolder, sequence, name, content, font, fontSize, lines, align, "
          "background, colourFrom, colourTo) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    static constexpr char const* updateSql
        = "UPDATE Slides SET idFolder = ?, sequence = ?, name = ?, content = ?, font = ?, fontSize = ?, lines = ?, "
          "align = ?, background = ?, colourFrom = ?, colourTo = ? WHERE id = ?";
    static constexpr char const* selectSql
        = "SELECT id, idUser, idFolder, sequence, name, content, font, fontSize, lines, align, background, "
          "colourFrom, colourTo FROM Slides";
    // "text" searches the slide's text by its start.
    static ClsHttpParameter FilterFinding(ClsSlide const& slide) { return { "text", slide.content.Left(7) }; }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        return { { "content", "Verse" }, { "sequence", "1 OR 1=1" }, { "idFolder", "x" } };
    }
};

template <> struct RecordContract<ClsSlideFolder> {
    using Set = ClsSlideFolderSet;
    static bool CreateTables() { return CreateSlideTables(); }
    static ClsSlideFolder Sample(int n)
    {
        ClsSlideFolder folder;
        std::string number = std::to_string(n);
        folder.idParent = n; // one of the default folders
        folder.name = ("Folder " + number + "'s").c_str();
        return folder;
    }
    static void Change(ClsSlideFolder& folder) { folder.name += " changed"; }
    static constexpr char const* insertSql = "INSERT INTO SlideFolders(id, idUser, idParent, name) VALUES(?, ?, ?, ?)";
    static constexpr char const* updateSql = "UPDATE SlideFolders SET idParent = ?, name = ? WHERE id = ?";
    static constexpr char const* selectSql = "SELECT id, idUser, idParent, name FROM SlideFolders";
    static ClsHttpParameter FilterFinding(ClsSlideFolder const& folder) { return { "name", folder.name }; }
    static std::vector<std::pair<char const*, char const*>> RefusedFilters()
    {
        return { { "parent", "1" }, { "idParent", "1 OR 1=1" } };
    }
};
