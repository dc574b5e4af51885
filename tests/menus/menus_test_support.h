#pragma once
// The game controller on a running scene, a writable and asset folder of the test's own holding
// small playable rounds, a platform side that keeps every bridge message, and a progress store
// in memory, for the tests of the campaign's screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../ui/ui_controller_support.h"
#include "core/native_bridge.h"
#include "data/data.h"
#include "data/dictionary.h"
#include "data/token.h"
#include "engine/io/file_utils.h"
#include "engine/render/render_backend.h"
#include "menus/progress_store.h"
#include "platformer/catalogue_entry.h"
#include "platformer/level_session.h"
#include "platformer/map_data.h"
#include "platformer/session_dialog.h"

namespace menus_support {

class RecordingPlatformSide : public NativePlatformSide {
public:
    void receiveFromGame(const std::string& messageText) override { texts.push_back(messageText); }
    std::vector<std::string> texts;
};

// Progress kept in memory; with holdAnswer the load is answered only when the test says so, as a
// store on the network would.
class MemoryProgressStore : public ProgressStore {
public:
    struct Shared {
        base::Dictionary saved;
        int saves = 0;
        bool holdAnswer = false;
        Loaded pending;
    };
    explicit MemoryProgressStore(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    void load(Loaded done) override
    {
        if (shared_->holdAnswer) {
            shared_->pending = std::move(done);
            return;
        }
        done(copyOfSaved());
    }
    void save(const base::Dictionary& progress) override
    {
        auto data = engine::makeRef<base::Data>();
        progress.saveToData(data.get());
        shared_->saved.loadFromData(data.get());
        ++shared_->saves;
    }
    std::unique_ptr<base::Dictionary> copyOfSaved() const
    {
        auto data = engine::makeRef<base::Data>();
        shared_->saved.saveToData(data.get());
        auto copy = std::make_unique<base::Dictionary>();
        copy->loadFromData(data.get());
        return copy;
    }

private:
    std::shared_ptr<Shared> shared_;
};

class MenusTest : public ui_support::ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        auto& files = engine::FileUtils::getInstance();
        savedWritable_ = files.getWritablePath();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string folder = std::string("menus-") + info->test_suite_name() + "." + info->name();
        std::replace(folder.begin(), folder.end(), '/', '_');
        dir_ = std::filesystem::path(savedWritable_) / "per-test" / folder;
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "map");
        files.setWritablePath(dir_.string() + "/");
        // Rounds written by the test come before the game's own.
        files.addSearchPath(dir_.string() + "/", true);
        platformBefore_ = NativeBridge::sharedNativeBridge()->getPlatformSide();
        NativeBridge::sharedNativeBridge()->setPlatformSide(&platform);
        setSessionDialogPresenter([this](engine::Node*, const SessionDialog& d) { sessionDialogs.push_back(d); });
    }
    void TearDown() override
    {
        setSessionDialogPresenter(nullptr);
        ControllerTest::TearDown();
        NativeBridge::sharedNativeBridge()->setPlatformSide(platformBefore_);
        std::filesystem::remove_all(dir_);
    }

    // A short flat round with its start on the left, as the asset "map/<name>".
    void writeRound(const std::string& name)
    {
        auto catalogue = ObjCatalogue::load();
        auto map = engine::makeRef<MapData>();
        map->initWith(30, 8, 40);
        map->setNameFile(name);
        for (int x = 0; x < 30; ++x) map->setTileIdData(x, 0, 0);
        map->addTileObj(2, 1, *catalogue.find("start"));
        map->saveData(name);
        std::filesystem::rename(dir_ / name, dir_ / "map" / name);
    }

    // A round whose file fails its check, whatever the game's own assets hold under that name.
    void writeDamagedRound(const std::string& name)
    {
        std::ofstream(dir_ / "map" / name, std::ios::binary) << "not a level file";
    }

    // The level session now on the controller's UI layer.
    LevelSession* session() const
    {
        for (engine::Node* child : uiLayer()->getChildren())
            if (auto* s = dynamic_cast<LevelSession*>(child)) return s;
        return nullptr;
    }

    // Names of the bridge messages sent so far.
    std::vector<std::string> sentNames() const
    {
        std::vector<std::string> names;
        for (const auto& text : platform.texts) {
            NativeBridge::ParsedMessage message;
            if (NativeBridge::parseMessageText(text, message)) names.push_back(message.name);
        }
        return names;
    }
    std::vector<NativeBridge::ParsedMessage> sent(const std::string& name) const
    {
        std::vector<NativeBridge::ParsedMessage> found;
        for (const auto& text : platform.texts) {
            NativeBridge::ParsedMessage message;
            if (NativeBridge::parseMessageText(text, message) && message.name == name) found.push_back(message);
        }
        return found;
    }

    // Draws the running scene off-screen, as a frame on the phone would.
    engine::RgbaImage drawFrame()
    {
        if (!renderer_) {
            renderer_ = engine::createOffscreenRenderer(960, 640);
            renderer_->setDesignSize(engine::Size(960, 640));
        }
        engine::Director::getInstance().drawScene(*renderer_);
        return renderer_->readPixels();
    }
    // Kept beside the tests' writable folders for a look; the test's own folder goes with it.
    void savePicture(const std::string& name) const
    {
        if (renderer_) renderer_->savePng(savedWritable_ + name);
    }

    RecordingPlatformSide platform;
    std::vector<SessionDialog> sessionDialogs;
    std::filesystem::path dir_;

private:
    std::unique_ptr<engine::RenderBackend> renderer_;
    NativePlatformSide* platformBefore_ = nullptr;
    std::string savedWritable_;
};

} // namespace menus_support
