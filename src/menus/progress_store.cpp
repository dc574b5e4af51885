#include "menus/progress_store.h"

#include "app/native_adapter.h"
#include "app/utilities.h"
#include "data/dictionary.h"

int32_t LocalProgressStore::currentFileSeed()
{
    return Utilities::getHashCodeByString(NativeAdapter::sharedNativeAdapter()->getDeviceId());
}

void LocalProgressStore::load(Loaded done)
{
    fileSeed_ = currentFileSeed();
    seeded_ = true;
    auto progress = std::make_unique<base::Dictionary>();
    progress->loadFile(kFileName, fileSeed_);
    done(std::move(progress));
}

void LocalProgressStore::save(const base::Dictionary& progress)
{
    if (!seeded_) {
        fileSeed_ = currentFileSeed();
        seeded_ = true;
    }
    progress.saveFile(kFileName, fileSeed_);
}
