/*
 * Ties a file request's answer to the caller's node: initWith hangs a child node under it, and
 * processWith runs the callback only while that child still has a parent.
 */
#include "net/server_requests.h"

void FileRequestTracker::attach(engine::Node* node)
{
    if (node == nullptr) return;
    tracker_ = engine::Node::create();
    node->addChild(tracker_);
}

void FileRequestTracker::finish()
{
    if (!tracker_) return;
    tracker_->removeFromParent();
    tracker_ = nullptr;
}

bool ObjSaveFileRequest::initWith(const std::string& path, int32_t index, engine::Node* node, Callback callback)
{
    path_ = path;
    index_ = index;
    callback_ = std::move(callback);
    tracker_.attach(node);
    return true;
}

void ObjSaveFileRequest::processWith(bool success)
{
    if (tracker_.callerAlive() && callback_) callback_(path_, success);
    // Dropping the tracker makes callerAlive() false, so a later second answer no longer runs the
    // callback.
    tracker_.finish();
}

bool ObjLoadFileRequest::initWith(const std::string& path, int32_t index, engine::Node* node, Callback callback)
{
    path_ = path;
    index_ = index;
    callback_ = std::move(callback);
    tracker_.attach(node);
    return true;
}

void ObjLoadFileRequest::processWith(base::Data* data)
{
    if (tracker_.callerAlive() && callback_) callback_(path_, data);
    tracker_.finish();
}
