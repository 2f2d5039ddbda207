#include "core/base/directories.h"
#include "gui/graphics/draw.h"
#include "gui/views/view.h"
#include "gui/widgets/editView.h"

#include <benchmark/benchmark.h>

// The slide editor's worst case: a wrapped lyric of 2,000 characters in a 600-unit field, drawn with a selection
// (one node per visible character) and hit-tested as one drag move near its end. The field keeps no layout, so
// each call lays the whole text out again from its first character.
namespace {

ClsString Lyric()
{
    char const* const verse = "Amazing grace, how sweet the sound\nThat saved a wretch like me\n"
                              "I once was lost, but now am found\nWas blind, but now I see\n";
    ClsString lyric;
    while (lyric.Length() < 2000)
        lyric += verse;
    return lyric.Left(2000);
}

// A focused field in the interface font from the build's resources, holding the lyric with its middle selected.
ClsPointer<ClsEditView> Prepare()
{
    g_directoryResource = PSALM_RESOURCE_DIR;
    ClsView::s_font_name = "inter-regular.ttf";
    ClsPointer<ClsEditView> field(new ClsEditView);
    field->SetSize(600, 1200, 0, animationEaseOut, 1.2);
    field->Init();
    field->SetMultiline(true);
    field->SetWordWrap(true);
    field->OnString(Lyric());
    field->SetFocus();
    for (int i = 0; i < 500; i++)
        field->OnKey(keyLeft, true, false);
    return field;
}

void BM_EditDrawWrappedLyric(benchmark::State& state)
{
    ClsPointer<ClsEditView> const field = Prepare();
    ClsAnimatedValue const zero(0, 0, animationEaseOut, 1.2);
    for (auto _ : state) {
        ClsViewDraw node(ClsAnimatedValue(1, 0, animationEaseOut, 1.2), zero, zero, zero, zero);
        field->OnDraw(node);
        benchmark::DoNotOptimize(node.GetChildren().GetCount());
    }
    ClsFocusView::ClearFocus();
}
BENCHMARK(BM_EditDrawWrappedLyric)->Unit(benchmark::kMicrosecond);

void BM_EditDragMoveNearTheEnd(benchmark::State& state)
{
    ClsPointer<ClsEditView> const field = Prepare();
    int x = 0, y = 0;
    field->GetCaretPosition(field->GetLength() - 5, x, y);
    for (auto _ : state) {
        unsigned long pos = 0;
        benchmark::DoNotOptimize(field->FindPosition(x + 3, y + 3, pos));
        benchmark::DoNotOptimize(pos);
    }
    ClsFocusView::ClearFocus();
}
BENCHMARK(BM_EditDragMoveNearTheEnd)->Unit(benchmark::kMicrosecond);

} // namespace
