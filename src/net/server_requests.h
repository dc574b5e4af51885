#pragma once
// Records of the server session: file uploads and downloads waiting for their answer, and the
// result of a data request. A file request's answer reaches its caller only while the caller's
// node is alive, which a tracker node under it tells.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "data/data.h"
#include "engine/ref.h"
#include "engine/scene/node.h"

// The request kind carried by data requests (commands 14 and 17).
using DATA_RESPONSE_COMMAND = int32_t;
// The score submission; the server answers it with command 17 of the same kind.
inline constexpr DATA_RESPONSE_COMMAND kDataResponseSubmitScore = 9;

// Without a node, or with a null node, the tracker is never attached and callbacks never run.
class FileRequestTracker {
public:
    void attach(engine::Node* node);
    bool callerAlive() const { return tracker_ && tracker_->getParent() != nullptr; }
    void finish();

private:
    engine::RefPtr<engine::Node> tracker_;
};

class ObjSaveFileRequest : public engine::Ref {
public:
    using Callback = std::function<void(const std::string& path, bool success)>;
    bool initWith(const std::string& path, int32_t index, engine::Node* node, Callback callback);
    void processWith(bool success);
    int32_t getIndex() const { return index_; }

private:
    std::string path_;
    int32_t index_ = -1;
    Callback callback_;
    FileRequestTracker tracker_;
};

class ObjLoadFileRequest : public engine::Ref {
public:
    // data is null when the server had nothing under the path.
    using Callback = std::function<void(const std::string& path, base::Data* data)>;
    bool initWith(const std::string& path, int32_t index, engine::Node* node, Callback callback);
    void processWith(base::Data* data);
    int32_t getIndex() const { return index_; }

private:
    std::string path_;
    int32_t index_ = -1;
    Callback callback_;
    FileRequestTracker tracker_;
};

class DataRequestResult : public engine::Ref {
public:
    std::string from;
    std::string to;
    DATA_RESPONSE_COMMAND kind = -1;
    bool success = false;

    base::Data* getData() const { return data_.get(); }
    void setDataRaw(const unsigned char* bytes, int count) { data_ = std::make_unique<base::Data>(bytes, count); }

private:
    std::unique_ptr<base::Data> data_;
};
