// The save text loader, with the marker made to match so the text itself is what gets read.

#include "Data/JsonText.h"
#include "Data/PLXCommonInfoEntity.h"
#include "Data/PLXScoreInfoEntity.h"
#include "Data/ContinueInfoEntity.h"
#include "Managers/PLXGameManager.h"
#include "base/autorelease_pool.h"
#include "fuzz_common.h"
#include "platform/user_default.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    records_fuzz::writableFolder();
    kit::AutoreleasePool pool;
    const std::string text(reinterpret_cast<const char*>(data), size);

    PLXGameManager manager;
    kit::UserDefault* store = kit::UserDefault::getInstance();
    store->setStringForKey("app_data", text);
    store->setStringForKey("hash_app_data", manager.getHashString(text + PLXGameManager::kSaveSalt));
    manager.loadData();

    // Whatever was loaded, the text that the next save would write must read back as JSON.
    PLXInfoBaseEntity* const records[] = {manager.commonEt, manager.normalScoreEt, manager.hardScoreEt,
                                          manager.timeScoreEt, manager.continueEt};
    picojson::object root;
    for (PLXInfoBaseEntity* record : records) {
        root.insert(std::make_pair(record->prefix, picojson::value(record->getJsonObject())));
    }
    const std::string written = JsonText::serialize(picojson::value(root));
    picojson::value back;
    if (!JsonText::parse(back, written).empty() || !back.is<picojson::object>()) std::abort();

    // Printing any loaded score must not crash either.
    manager.normalScoreEt->getFormattedScore(manager.normalScoreEt->highScore, true);
    manager.timeScoreEt->getFormattedScore(manager.timeScoreEt->totalScore, true);
    manager.getRank(kGameModeTime100m, manager.timeScoreEt->highScore);
    return 0;
}
