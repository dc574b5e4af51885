/*
 * Shows a vertical list of rows while holding cells only for those that overlap the view.
 * reloadData reads row count and heights from the data source; setScroll then clamps the offset,
 * moves the container and lets layoutCells recycle cells that left and request those that came in.
 * Recycled cells wait in free_ until dequeueCell hands them out. A drag goes through setScroll
 * too, while a tap goes to the delegate. initWith loads no rows, so reloadData must follow it.
 */
#include "engine/widgets/table_view.h"

#include <algorithm>
#include <cmath>

#include "engine/input/event_dispatcher.h"
#include "engine/input/touch.h"
#include "engine/scene/director.h"

namespace engine {

RefPtr<TableView> TableView::create(TableViewDataSource* dataSource, const Size& viewSize)
{
    auto table = makeRef<TableView>();
    if (!table->initWith(dataSource, viewSize)) return nullptr;
    return table;
}

TableView::~TableView()
{
    // The listener's lambdas capture this, so it has to leave the dispatcher before the table is
    // gone. It is null when initWith refused a null data source.
    if (listener_) Director::getInstance().getEventDispatcher()->removeEventListener(listener_.get());
}

bool TableView::initWith(TableViewDataSource* dataSource, const Size& viewSize)
{
    if (!dataSource) return false;
    dataSource_ = dataSource;
    setContentSize(viewSize);
    auto container = Node::create();
    addChild(container);
    container_ = container.get();

    listener_ = EventListenerTouchOneByOne::create();
    listener_->onTouchBegan = [this](Touch* touch, Event*) {
        const Vec2 local = convertToNodeSpace(touch->getLocation());
        const Size size = getContentSize();
        if (!isVisible() || local.x < 0 || local.y < 0 || local.x > size.width || local.y > size.height) return false;
        touchStart_ = touch->getLocation();
        dragging_ = false;
        // Null when the touch misses the cells; the touch is still claimed, so a drag can start
        // there.
        touched_ = cellAtPoint(local);
        if (touched_ && delegate_) delegate_->tableCellHighlight(this, touched_);
        return true;
    };
    listener_->onTouchMoved = [this](Touch* touch, Event*) {
        const Vec2 now = touch->getLocation();
        // touchStart_ stays put within the slop, so the first drag step covers the whole distance
        // since the touch began; later steps add just the newest movement.
        if (!dragging_ && std::fabs(now.y - touchStart_.y) < kTapSlop) return;
        if (!dragging_ && touched_ && delegate_) delegate_->tableCellUnhighlight(this, touched_);
        dragging_ = true;
        touched_ = nullptr;
        setScroll(scroll_ + (now.y - touchStart_.y));
        touchStart_ = now;
    };
    listener_->onTouchEnded = [this](Touch*, Event*) {
        TableViewCell* cell = touched_;
        touched_ = nullptr;
        if (!cell || dragging_ || !delegate_) return;
        delegate_->tableCellUnhighlight(this, cell);
        delegate_->tableCellTouched(this, cell);
    };
    listener_->onTouchCancelled = [this](Touch*, Event*) {
        if (touched_ && delegate_) delegate_->tableCellUnhighlight(this, touched_);
        touched_ = nullptr;
    };
    Director::getInstance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
    return true;
}

void TableView::reloadData()
{
    while (!used_.empty()) recycle(used_.begin()->first);
    const ptrdiff_t count = std::max<ptrdiff_t>(0, dataSource_->numberOfCellsInTableView(this));
    rowTops_.assign(static_cast<size_t>(count), 0);
    rowHeights_.assign(static_cast<size_t>(count), 0);
    contentHeight_ = 0;
    for (ptrdiff_t i = 0; i < count; ++i) {
        rowTops_[static_cast<size_t>(i)] = contentHeight_;
        rowHeights_[static_cast<size_t>(i)] = dataSource_->tableCellSizeForIndex(this, i).height;
        contentHeight_ += rowHeights_[static_cast<size_t>(i)];
    }
    // Needs the new contentHeight_: with 180 of content in a view 100 high, an old offset of 150
    // drops to 80.
    setScroll(scroll_);
}

RefPtr<TableViewCell> TableView::dequeueCell()
{
    if (free_.empty()) return nullptr;
    RefPtr<TableViewCell> cell = std::move(free_.back());
    free_.pop_back();
    return cell;
}

TableViewCell* TableView::cellAtIndex(ptrdiff_t idx) const
{
    auto it = used_.find(idx);
    return it == used_.end() ? nullptr : it->second.get();
}

float TableView::getMaxScroll() const { return std::max(0.0f, contentHeight_ - getContentSize().height); }

void TableView::setScroll(float scroll)
{
    scroll_ = std::clamp(scroll, 0.0f, getMaxScroll());
    container_->setPosition(0, scroll_);
    layoutCells();
}

void TableView::layoutCells()
{
    const float viewHeight = getContentSize().height;
    auto onShow = [&](size_t i) {
        // A row is on show while any of it lies between the view's top and bottom.
        const float top = rowTops_[i] - scroll_;
        return top < viewHeight && top + rowHeights_[i] > 0;
    };
    // Indices are collected first because recycle erases from used_, which would break the loop
    // over it. Recycling also comes before the requests below, so the data source can reuse these
    // cells.
    std::vector<ptrdiff_t> gone;
    for (const auto& [idx, cell] : used_)
        if (static_cast<size_t>(idx) >= rowTops_.size() || !onShow(static_cast<size_t>(idx))) gone.push_back(idx);
    for (ptrdiff_t idx : gone) recycle(idx);

    for (size_t i = 0; i < rowTops_.size(); ++i) {
        if (!onShow(i) || used_.count(static_cast<ptrdiff_t>(i))) continue;
        const ptrdiff_t idx = static_cast<ptrdiff_t>(i);
        RefPtr<TableViewCell> cell = dataSource_->tableCellAtIndex(this, idx);
        // A row without a cell stays blank and is asked for again at the next layout.
        if (!cell) continue;
        cell->setIdx(idx);
        cell->setAnchorPoint(Vec2(0, 0));
        cell->setPosition(0, viewHeight - rowTops_[i] - rowHeights_[i]);
        if (cell->getParent() != container_) container_->addChild(cell);
        used_[idx] = std::move(cell);
    }
}

void TableView::recycle(ptrdiff_t idx)
{
    auto it = used_.find(idx);
    if (it == used_.end()) return;
    // This reference keeps the cell alive after the erase; the delegate still sees it with its old
    // index and parent.
    RefPtr<TableViewCell> cell = std::move(it->second);
    used_.erase(it);
    if (touched_ == cell.get()) touched_ = nullptr;
    if (delegate_) delegate_->tableCellWillRecycle(this, cell.get());
    cell->removeFromParent();
    cell->setIdx(TableViewCell::kNoIndex);
    free_.push_back(std::move(cell));
}

TableViewCell* TableView::cellAtPoint(const Vec2& local) const
{
    // Turns an upward y into a distance from the top of the content: view height 100, scroll 30
    // and y 95 give 35, inside a first row 40 high.
    const float fromTop = getContentSize().height - local.y + scroll_;
    for (const auto& [idx, cell] : used_) {
        const size_t i = static_cast<size_t>(idx);
        if (fromTop >= rowTops_[i] && fromTop < rowTops_[i] + rowHeights_[i]) return cell.get();
    }
    return nullptr;
}

} // namespace engine
