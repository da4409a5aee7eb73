// The key/value dictionary file "data_1.plist": read from any bytes, then every reader on every
// entry and the ad configuration loaded from it. Whatever the bytes, they are never lost: the
// file is either read where it lies or kept aside whole.

#include "Data/AdsData.h"
#include "Data/BaseData.h"
#include "base/autorelease_pool.h"
#include "base/dictionary.h"
#include "fuzz_common.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Files of the folder kept aside as unreadable.
std::vector<std::string> asideFiles(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name.rfind("data_1.plist.unreadable-", 0) == 0) names.push_back(dir + name);
        }
        ::closedir(d);
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = records_fuzz::writableFolder();
    kit::AutoreleasePool pool;
    const std::string path = BaseData::getDataFilePath();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    BaseData::purgeDataDictionary();
    kit::Dictionary* dic = BaseData::getDataDictionary();

    const std::vector<std::string> aside = asideFiles(dir);
    if (::access(path.c_str(), F_OK) == 0) {
        if (!aside.empty() || readAll(path) != bytes) std::abort();  // read in place, untouched
    } else if (aside.size() != 1 || readAll(aside[0]) != bytes || dic->count() != 0) {
        std::abort();  // kept aside whole, and nothing of it taken
    }

    for (const auto& entry : dic->items()) {
        BaseData::toStr(entry.second, "");
        BaseData::toBool(entry.second, false);
        BaseData::toInt(entry.second, 0);
        BaseData::toLong(entry.second, 0);
        BaseData::toFloat(entry.second, 0.f);
        BaseData::toDouble(entry.second, 0.0);
    }
    AdsData* ads = AdsData::create();
    ads->loadData();
    ads->getBannerId();
    ads->getNextBannerId();
    BaseData::purgeDataDictionary();
    for (const std::string& name : aside) ::unlink(name.c_str());
    return 0;
}
