#pragma once
// A running scene, a writable directory of its own and level files built in code, for the tests
// that play level sessions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../data/test_support.h"
#include "../support/tile_legend.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "platformer/level_session.h"
#include "platformer/session_dialog.h"

namespace session_test {

// Rows as text in the tests' tile legend (support/tile_legend.h).
struct Level {
    std::vector<std::string> rows;
    std::vector<std::pair<std::string, std::pair<int, int>>> objects; // key at (column, row)
    // Link map, link tile and code text of the object with the same index, when given.
    struct Links {
        std::string map;
        int x = 0, y = 0;
        std::string code;
    };
    std::vector<Links> links;
};

class SessionTest : public test_support::WritableDirTest {
protected:
    void SetUp() override
    {
        WritableDirTest::SetUp();
        engine::setLogQuiet(true);
        auto& director = engine::Director::getInstance();
        director.reset();
        scene_ = engine::Scene::create();
        director.runWithScene(scene_);
        root_ = engine::Node::create();
        root_->setContentSize(engine::Size(960, 640));
        scene_->addChild(root_);
        setSessionDialogPresenter([this](engine::Node*, const SessionDialog& d) { dialogs_.push_back(d); });
    }
    void TearDown() override
    {
        setSessionDialogPresenter(nullptr);
        engine::Director::getInstance().reset();
        root_.reset();
        scene_.reset();
        engine::setLogQuiet(false);
        WritableDirTest::TearDown();
    }

    void save(const std::string& name, const Level& level)
    {
        auto catalogue = ObjCatalogue::load();
        auto map = engine::makeRef<MapData>();
        const int countY = static_cast<int>(level.rows.size());
        const int countX = static_cast<int>(level.rows[0].size());
        map->initWith(countX, countY, 40);
        map->setNameFile(name);
        for (int r = 0; r < countY; ++r)
            for (int x = 0; x < countX; ++x) {
                char c = level.rows[static_cast<size_t>(countY - 1 - r)][static_cast<size_t>(x)];
                map->setTileIdData(x, r, tile_legend::tileIdOf(c));
            }
        for (size_t i = 0; i < level.objects.size(); ++i) {
            const auto& [key, cell] = level.objects[i];
            DormantObject* object = map->addTileObj(cell.first, cell.second, *catalogue.find(key));
            if (i >= level.links.size()) continue;
            object->setLinkMap(level.links[i].map);
            object->setLinkTile(level.links[i].x, level.links[i].y);
            object->setCodeText(level.links[i].code);
        }
        map->saveData(name);
    }

    // Opens a session of a saved level under the root, as the round map does.
    LevelSession* open(const std::string& name, int startX = -1, int startY = -1)
    {
        auto session = engine::makeRef<LevelSession>();
        session->onLoaded = [this](LevelSession* s) { root_->addChild(s); };
        session->onReplaced = [this](LevelSession* old, LevelSession* fresh) { replaced_.emplace_back(old, fresh); };
        session->onClosed = [this](LevelSession*) { ++closed_; };
        session->onFinished = [this](LevelSession*) { ++finished_; };
        session->onSaved = [this](LevelSession*) { ++saved_; };
        EXPECT_TRUE(session->initWith(nullptr, engine::Size(960, 640), name, startX, startY, ""));
        return session.get();
    }

    // The session now under the root (a restart replaces it).
    LevelSession* current() const
    {
        for (engine::Node* child : root_->getChildren())
            if (auto* s = dynamic_cast<LevelSession*>(child)) return s;
        return nullptr;
    }

    void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) engine::Director::getInstance().step();
    }
    // Steps until the condition holds; false when it never does within the frames.
    template <class Condition> bool stepUntil(Condition done, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }

    engine::RefPtr<engine::Scene> scene_;
    engine::RefPtr<engine::Node> root_;
    std::vector<SessionDialog> dialogs_;
    std::vector<std::pair<LevelSession*, LevelSession*>> replaced_;
    int closed_ = 0;
    int finished_ = 0;
    int saved_ = 0;
};

} // namespace session_test
