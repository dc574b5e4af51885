#pragma once
// One round on the round map's path: a button holder showing the locked, selected or open look,
// the leaderboard button beside a selected numbered round, and the round's name and best time
// under it. The node's origin lies on the path. All buttons let a drag through, so a finger
// that starts on a round still scrolls the map.
#include <cstdint>
#include <functional>

#include "engine/scene/node.h"

namespace engine {
class Label;
class Sprite;
} // namespace engine
class PictureButton;

enum KRoundNode_Status { KRoundNode_Locked = 1, KRoundNode_Selected = 2, KRoundNode_Open = 3 };

class RoundNode : public engine::Node {
public:
    using Callback = std::function<void(RoundNode*)>;

    static engine::RefPtr<RoundNode> create(int index);
    bool initWith();

    void setStatus(KRoundNode_Status status);
    KRoundNode_Status getStatus() const { return status_; }
    // Frames of the best time; -1 hides the round's name and time, 0 shows the name alone.
    void setTime(int32_t frames);
    void setRoundDisplay(int round);

    int getIndex() const { return index_; }
    engine::Node* getButtonHolder() const { return holder_; }
    PictureButton* getLockedButton() const { return lockedButton_; }
    PictureButton* getSelectedButton() const { return selectedButton_; }
    PictureButton* getOpenButton() const { return openButton_; }
    PictureButton* getLeaderBoardButton() const { return leaderBoardButton_; }
    engine::Node* getInfoNode() const { return info_; }
    engine::Label* getRoundLabel() const { return roundLabel_; }
    // The round's name over its button, for every round that is open.
    engine::Label* getNameLabel() const { return nameLabel_; }
    engine::Label* getTimeLabel() const { return timeLabel_; }
    engine::Sprite* getClock() const { return clock_; }

    Callback onLockedClick;
    Callback onSelectedClick;
    Callback onOpenClick;
    Callback onLeaderBoardClick;

private:
    PictureButton* addRoundButton(engine::Node* parent, const char* frameName, Callback RoundNode::*handler);
    void addThemeIcon();
    void bob();

    int index_ = 0;
    KRoundNode_Status status_ = KRoundNode_Locked;
    engine::Node* holder_ = nullptr;
    PictureButton* lockedButton_ = nullptr;
    PictureButton* selectedButton_ = nullptr;
    PictureButton* openButton_ = nullptr;
    PictureButton* leaderBoardButton_ = nullptr;
    engine::Node* info_ = nullptr;
    engine::Label* roundLabel_ = nullptr;
    engine::Label* nameLabel_ = nullptr;
    engine::Label* timeLabel_ = nullptr;
    engine::Sprite* clock_ = nullptr;
};
