#pragma once
// The application-wide settings object; owns the ad configuration.

#include "Data/AdsData.h"

class AppData : public BaseData {
public:
    /// The single instance; the first call creates it and runs init.
    static AppData* sharedInstance();
    /// Releases the instance (the next sharedInstance builds a new one).
    static void clearInstance();

    /// The base's init, then the ad configuration (none if its init fails).
    bool init() override;
    /// The base's (nothing), then the ad configuration's.
    void loadData() override;
    /// The ad configuration into the dictionary, then the file once if flush is set.
    void saveData(bool flush) override;
    /// The ad configuration (null only if it could not be built).
    virtual AdsData* getAdsData() const;

protected:
    AppData();
    ~AppData() override;

    AdsData* adsData = nullptr;

private:
    static AppData* _sharedInstance;
};
