#pragma once
// A vertical scrolling list of rows made on demand: a data source says how many rows there are,
// how tall each is and makes (or refills) the row for an index; only the rows inside the view
// exist, and rows that scroll out are kept for the data source to reuse (dequeueCell). Rows are
// filled from the top. Dragging scrolls; a tap that did not drag touches the row under it.
#include <cstddef>
#include <map>
#include <vector>

#include "engine/input/event_listener.h"
#include "engine/scene/node.h"

namespace engine {

class TableView;

class TableViewCell : public Node {
public:
    static constexpr ptrdiff_t kNoIndex = -1;
    ptrdiff_t getIdx() const { return idx_; }
    void setIdx(ptrdiff_t idx) { idx_ = idx; }

private:
    ptrdiff_t idx_ = kNoIndex;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual Size tableCellSizeForIndex(TableView* table, ptrdiff_t idx) = 0;
    // A new row, or one from dequeueCell refilled for idx.
    virtual RefPtr<TableViewCell> tableCellAtIndex(TableView* table, ptrdiff_t idx) = 0;
    virtual ptrdiff_t numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void tableCellTouched(TableView*, TableViewCell*) {}
    virtual void tableCellHighlight(TableView*, TableViewCell*) {}
    virtual void tableCellUnhighlight(TableView*, TableViewCell*) {}
    virtual void tableCellWillRecycle(TableView*, TableViewCell*) {}
};

class TableView : public Node {
public:
    // A drag shorter than this (points) is still a tap.
    static constexpr float kTapSlop = 8.0f;

    static RefPtr<TableView> create(TableViewDataSource* dataSource, const Size& viewSize);
    bool initWith(TableViewDataSource* dataSource, const Size& viewSize);
    ~TableView() override;

    void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }
    // Forgets every row on show and asks the data source again, keeping the scroll where it can.
    void reloadData();
    // A row that scrolled out, for the data source to refill; null when none is free.
    RefPtr<TableViewCell> dequeueCell();
    // The row on show for idx, or null.
    TableViewCell* cellAtIndex(ptrdiff_t idx) const;

    // How far the rows have moved up from the top, from 0 to getMaxScroll().
    float getScroll() const { return scroll_; }
    void setScroll(float scroll);
    float getMaxScroll() const;
    float getContentHeight() const { return contentHeight_; }
    size_t getCellsOnShow() const { return used_.size(); }

private:
    void layoutCells();
    void recycle(ptrdiff_t idx);
    TableViewCell* cellAtPoint(const Vec2& local) const;

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    Node* container_ = nullptr;
    std::vector<float> rowTops_; // distance of each row's top from the content's top
    std::vector<float> rowHeights_;
    float contentHeight_ = 0;
    float scroll_ = 0;
    std::map<ptrdiff_t, RefPtr<TableViewCell>> used_;
    std::vector<RefPtr<TableViewCell>> free_;
    RefPtr<EventListenerTouchOneByOne> listener_;
    Vec2 touchStart_;
    bool dragging_ = false;
    TableViewCell* touched_ = nullptr;
};

} // namespace engine
