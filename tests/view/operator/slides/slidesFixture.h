// SlidesTest: the harness of the slide screens' tests, on the pickers' harness: records in the temp
// "client.db" (the six shared folders its schema seeds included), and an opener screen on the operator
// window's stack that listens to the slide and folder pickers and answers as the test says.
#pragma once

#include "core/storage/database.h"
#include "data/slide.h"
#include "data/slideFolder.h"
#include "data/user.h"
#include "tests/view/operator/pickers/pickerFixture.h"
#include "view/operator/slides/slideFolderSelectView.h"
#include "view/operator/slides/slideListView.h"
#include "view/operator/slides/slideSelectView.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The first two of the folders the schema seeds, shared and at the top level.
inline constexpr long long kBibleVerses = 1;
inline constexpr long long kNotices = 2;

// The screen that opened a picker: it keeps what the pickers told it.
class SlidesOpener : public ClsStackableView, public ClsSlideSelectViewTarget, public ClsSlideFolderSelectViewTarget {
public:
    bool OnSlideClicked(ClsPointer<ClsSlide> slide) override
    {
        slides.push_back(slide->id);
        return answer;
    }
    bool OnSlideFolderClicked(ClsPointer<ClsSlideFolder> folder) override
    {
        folders.push_back(folder->id);
        return answer;
    }
    bool OnSlideFolderClicked(long long idFolder) override
    {
        folders.push_back(idFolder);
        return answer;
    }
    bool answer = true;
    std::vector<long long> slides;
    std::vector<long long> folders;
};

class SlidesTest : public PickerTest {
protected:
    void TearDown() override
    {
        if (m_opener)
            Run([&] { m_opener.Free(); });
        PickerTest::TearDown();
    }

    // The opener on the stack above the switcher; on the loop thread.
    SlidesOpener& Opener()
    {
        if (!m_opener) {
            m_opener = ClsPointer<SlidesOpener>(new SlidesOpener);
            ClsPointer<ClsStackableView> below = ClsPointer<ClsStackableView>::NotOwning(&Root().GetLeftRight());
            Root().GetStack().PushView(ClsPointer<ClsStackableView>(m_opener), below);
        }
        return *m_opener;
    }
    ClsPointer<ClsStackableView> OpenerView() { return ClsPointer<ClsStackableView>(m_opener); }

    // Stores a folder (idUser 0 for a shared one, idParent 0 at the top); its id.
    long long AddFolder(char const* name, long long idParent = 0, long long idUser = 0)
    {
        return Run([&] {
            ClsSlideFolder folder;
            folder.name = name;
            folder.idParent = idParent;
            folder.idUser = idUser;
            EXPECT_TRUE(folder.Insert()) << folder.GetError();
            return folder.id;
        });
    }
    // Stores a free text slide at the end of the folder; its id.
    long long AddSlide(char const* name, long long idFolder = 0, char const* content = "Words")
    {
        return Run([&] {
            ClsSlide slide;
            slide.name = name;
            slide.idFolder = idFolder;
            slide.sequence = ClsSlide::NextSequence(idFolder);
            slide.SetText(content);
            EXPECT_TRUE(slide.Insert()) << slide.GetError();
            return slide.id;
        });
    }
    // Another account than the operator's; its id.
    long long AddOtherUser()
    {
        return Run([&] {
            ClsUser user;
            user.username = "other";
            user.email = "other@example.org";
            user.password = "password";
            user.name = "Other";
            EXPECT_TRUE(user.Insert()) << user.GetError();
            return user.id;
        });
    }

    // The screen on top of the operator window's stack, once the stack's slides are over.
    template <typename Screen> Screen* Shown()
    {
        Settle();
        return Run([&] { return Top<Screen>(); });
    }
    size_t StackDepth()
    {
        return Run([&] { return size_t(Root().GetStack().GetStack().GetCount()); });
    }
    // The rows of either table kind, as far as the slide screens fill them in: the section, the tag, the
    // text (a text row's, an edit row's label, a button's title), the detail, the icon and whether it is
    // selectable.
    template <typename Table> std::vector<ScreenRow> RowsOf(Table& table)
    {
        return Run([&] {
            std::vector<ScreenRow> rows;
            for (unsigned long section = 0; section < table.GetSectionCount(); section++) {
                for (unsigned long index = 0; index < table.GetRowCount(section); index++) {
                    ClsPointer<ClsTableRowView> row;
                    if (!table.GetRow(section, index, row))
                        continue;
                    ScreenRow described;
                    described.section = section;
                    described.row = index;
                    described.tag = row->m_nTag;
                    described.selectable = row->IsSelectable();
                    if (auto* text = dynamic_cast<ClsTableTextRowView*>(row.Get())) {
                        described.text = text->GetText();
                        described.detail = text->GetDetailText();
                        described.icon = text->GetIcon().GetGlyph();
                    } else if (auto* label = dynamic_cast<ClsTableLabelRowView*>(row.Get())) {
                        described.text = label->GetText();
                    } else if (auto* button = dynamic_cast<ClsTableButtonRowView*>(row.Get())) {
                        described.text = button->GetText();
                    }
                    rows.push_back(described);
                }
            }
            return rows;
        });
    }
    // The texts of the table's rows, in order.
    template <typename Table> std::vector<std::string> Texts(Table& table)
    {
        std::vector<std::string> texts;
        for (ScreenRow const& row : RowsOf(table))
            texts.push_back(row.text);
        return texts;
    }
    // Clicks the first row with the text; false when none has it.
    template <typename Table> bool ClickText(Table& table, std::string const& text)
    {
        for (ScreenRow const& row : RowsOf(table)) {
            if (row.text == text)
                return ClickRow(table, row.section, row.row);
        }
        return false;
    }

    // A slides list of the level pushed on the operator window's stack, as a tab or the service editor would
    // show it; the stack owns it.
    ClsSlideListView* PushList(long long idFolder)
    {
        Run([&] {
            ClsPointer<ClsSlideListView> list(new ClsSlideListView);
            list->Init(idFolder);
            ClsPointer<ClsStackableView> below = ClsPointer<ClsStackableView>::NotOwning(&Root().GetLeftRight());
            Root().GetStack().PushView(list, below);
        });
        return Shown<ClsSlideListView>();
    }
    // Where a view is shown: its left, top, width and height in window coordinates.
    struct Place {
        int x, y, width, height;
    };
    template <typename Table> Place PlaceOfRow(Table& table, unsigned long section, unsigned long row)
    {
        return Run([&] {
            ClsPointer<ClsTableRowView> shown;
            if (!table.GetRow(section, row, shown))
                return Place {};
            int x = 0, y = 0;
            shown->LocalToRoot(x, y);
            return Place { x, y, FinalWidth(*shown), FinalHeight(*shown) };
        });
    }
    // Dismisses the message box on top with its button.
    void Dismiss()
    {
        ScreenModal const modal = TopModal();
        ASSERT_FALSE(modal.buttons.empty()) << "no message is up";
        ASSERT_TRUE(Press(modal.buttons.front()));
    }
    // Clicks the OK or Cancel button of the dialog on top.
    bool PressDialog(bool ok)
    {
        return ClickOn([&]() -> ClsView* {
            ClsView* top = nullptr;
            for (ClsPointer<ClsView> const& modal : Root().GetModals()) {
                if (modal)
                    top = modal.Get();
            }
            auto* dialog = dynamic_cast<ClsDialogView*>(top);
            if (!dialog)
                return nullptr;
            return ok ? &dialog->GetOKButton() : &dialog->GetCancelButton();
        });
    }
    // Runs the SQL on the test's database.
    void Execute(char const* sql)
    {
        Run([&] { ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL(sql)) << sql; });
    }
    // The stored slides of the folder by name, in their stored order.
    std::vector<std::string> StoredOrder(long long idFolder)
    {
        return Run([&] {
            ClsSlideList slides(false);
            ClsString where("idFolder IS NULL");
            if (idFolder)
                where.Format("idFolder = %lld", idFolder);
            EXPECT_TRUE(slides.Load(where, "sequence, id"));
            std::vector<std::string> names;
            for (ClsPointer<ClsSlide> const& slide : slides)
                names.push_back(std::string(slide->name));
            return names;
        });
    }

    ClsPointer<SlidesOpener> m_opener;
};
