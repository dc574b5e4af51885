// The table view: which rows exist, reuse while scrolling, reloads and taps against drags.
#include "engine/widgets/table_view.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/input/event_dispatcher.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"

using namespace engine;

namespace {

// Rows of 60 points; it counts the rows it had to make and those it was given back.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    Size tableCellSizeForIndex(TableView*, ptrdiff_t) override { return Size(200, 60); }
    ptrdiff_t numberOfCellsInTableView(TableView*) override { return count; }
    RefPtr<TableViewCell> tableCellAtIndex(TableView* table, ptrdiff_t idx) override
    {
        // Recorded before the cell is found, so reused and new rows both count as requests.
        asked.push_back(idx);
        // An empty result means no cell is waiting for reuse, and only then is one made. The index
        // is not set here; the tests expect the table to number the cell itself.
        RefPtr<TableViewCell> cell = table->dequeueCell();
        if (cell) {
            ++reused;
        } else {
            cell = makeRef<TableViewCell>();
            cell->setContentSize(Size(200, 60));
            ++made;
        }
        return cell;
    }
    void tableCellTouched(TableView*, TableViewCell* cell) override { touched.push_back(cell->getIdx()); }
    void tableCellWillRecycle(TableView*, TableViewCell*) override { ++recycled; }

    ptrdiff_t count = 20;
    std::vector<ptrdiff_t> asked;
    std::vector<ptrdiff_t> touched;
    int made = 0;
    int reused = 0;
    int recycled = 0;
};

class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene_ = Scene::create();
        Director::getInstance().runWithScene(scene_);
        // At 60 points a row, a view 300 high holds exactly five rows when the scroll is a
        // multiple of 60.
        table_ = TableView::create(&rows_, Size(200, 300));
        ASSERT_NE(table_, nullptr);
        table_->setDelegate(&rows_);
        table_->setPosition(100, 50);
        scene_->addChild(table_);
        table_->reloadData();
    }
    void TearDown() override
    {
        table_.reset();
    }
    // Finds the rows that have a cell by asking for each index in turn. It stops at the current
    // count, so a cell left over beyond a lowered count would not appear here.
    std::set<ptrdiff_t> onShow() const
    {
        std::set<ptrdiff_t> shown;
        for (ptrdiff_t i = 0; i < rows_.count; ++i)
            if (table_->cellAtIndex(i)) shown.insert(i);
        return shown;
    }
    static EventDispatcher& input() { return *Director::getInstance().getEventDispatcher(); }

    Rows rows_;
    RefPtr<Scene> scene_;
    RefPtr<TableView> table_;
};

TEST_F(TableViewTest, OnlyTheRowsInsideTheViewExistAndTheFirstIsAtTheTop)
{
    EXPECT_EQ(onShow(), (std::set<ptrdiff_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(rows_.made, 5);
    EXPECT_EQ(table_->getContentHeight(), 1200);
    // 20 rows of 60 make 1200 points; less the 300 of the view, 900 are left to scroll.
    EXPECT_EQ(table_->getMaxScroll(), 900);
    TableViewCell* first = table_->cellAtIndex(0);
    // World y grows upwards, so a cell's top edge is at its local y of 60, and the view's top is
    // its position plus its height, 350.
    EXPECT_EQ(first->convertToWorldSpace(Vec2(0, 60)).y, 50 + 300) << "row 0's top at the view's top";
}

TEST_F(TableViewTest, ScrollingReusesTheRowsThatLeft)
{
    // The view now covers 30 to 330, which takes in the lower half of row 0 and the upper half of
    // row 5: six rows.
    table_->setScroll(30);
    EXPECT_EQ(onShow(), (std::set<ptrdiff_t>{0, 1, 2, 3, 4, 5})) << "half rows at both edges count";
    // The view covers 600 to 900 and shares no row with the last position, so all five cells must
    // come from the six already made.
    table_->setScroll(600);
    EXPECT_EQ(onShow(), (std::set<ptrdiff_t>{10, 11, 12, 13, 14}));
    EXPECT_EQ(rows_.made, 6) << "no more rows made than were ever on show at once";
    EXPECT_GT(rows_.reused, 0);
    EXPECT_EQ(table_->cellAtIndex(10)->getIdx(), 10);
    // Positions past either end are clamped, here to 900 and below to 0.
    table_->setScroll(5000);
    EXPECT_EQ(table_->getScroll(), 900);
    EXPECT_EQ(onShow(), (std::set<ptrdiff_t>{15, 16, 17, 18, 19}));
    table_->setScroll(-40);
    EXPECT_EQ(table_->getScroll(), 0);
}

TEST_F(TableViewTest, ReloadAsksAgainAndKeepsTheScrollInsideFewerRows)
{
    table_->setScroll(900);
    rows_.count = 6;
    // Cleared so that only the requests of the coming reload are counted.
    rows_.asked.clear();
    table_->reloadData();
    // Six rows are 360 points high, so the scroll drops from 900 to the new maximum of 60, and
    // rows 1 to 5 fill the view.
    EXPECT_EQ(table_->getScroll(), 60);
    EXPECT_EQ(onShow(), (std::set<ptrdiff_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(rows_.asked.size(), 5u) << "every row on show is asked for again";
    rows_.count = 0;
    table_->reloadData();
    EXPECT_EQ(table_->getCellsOnShow(), 0u);
    // With no rows the content is shorter than the view, and the scroll has to settle at 0 rather
    // than go negative.
    EXPECT_EQ(table_->getScroll(), 0);
}

TEST_F(TableViewTest, TapTouchesTheRowUnderTheFingerAndADragScrollsInstead)
{
    // Row 2 spans 120..180 points from the view's top.
    const Vec2 onRow2(150, 50 + 300 - 150);
    input().handleTouchesBegin({{0, onRow2}});
    input().handleTouchesEnd({{0, onRow2}});
    EXPECT_EQ(rows_.touched, (std::vector<ptrdiff_t>{2}));

    input().handleTouchesBegin({{0, onRow2}});
    // After scrolling by 120, row 2 is still under the finger, 30 points below the view's top.
    // Only the movement can keep it from being touched again.
    input().handleTouchesMove({{0, onRow2 + Vec2(0, 120)}});
    input().handleTouchesEnd({{0, onRow2 + Vec2(0, 120)}});
    EXPECT_EQ(rows_.touched.size(), 1u) << "a drag touches nothing";
    EXPECT_EQ(table_->getScroll(), 120) << "dragging up moves the rows up";

    // This point is left of the view's edge at 100 and below its bottom at 50.
    const Vec2 outside(50, 10);
    input().handleTouchesBegin({{0, outside}});
    input().handleTouchesEnd({{0, outside}});
    EXPECT_EQ(rows_.touched.size(), 1u);
}

} // namespace
