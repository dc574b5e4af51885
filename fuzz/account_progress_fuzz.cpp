// Feeds arbitrary bytes, as the account service's get-progress answer, to the reader that
// unpacks the Base64 progress into the round dictionary; a progress that reads must encode and
// read back to the same dictionary. An answer that does not read is refused, which is fine.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/dictionary.h"
#include "engine/log.h"
#include "menus/account_progress_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    engine::setLogQuiet(true);
    const std::string answer(reinterpret_cast<const char*>(bytes), size);
    std::unique_ptr<base::Dictionary> progress = AccountProgressStore::readAnswer(answer);
    if (!progress) return 0;
    const std::string encoded = AccountProgressStore::encodeProgress(*progress);
    const std::string again = R"({"data":")" + encoded + R"(","meta":")" + AccountProgressStore::kMeta + R"("})";
    std::unique_ptr<base::Dictionary> reread = AccountProgressStore::readAnswer(again);
    if (!reread || AccountProgressStore::encodeProgress(*reread) != encoded) __builtin_trap();
    return 0;
}
