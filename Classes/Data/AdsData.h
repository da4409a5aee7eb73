#pragma once
// The advertising configuration: which kinds of advertisement may be shown and the placement
// identifiers. Kept in the key/value dictionary under the prefix "adsData".

#include "Data/BaseData.h"

class AdsData : public BaseData {
public:
    /// A new autoreleased configuration with the platform's defaults, or null if init fails.
    static AdsData* create();

    /// Forwards to the base.
    bool init() override;
    /// Reads every saved field from the dictionary; missing or non-text entries keep their value.
    void loadData() override;
    /// Stores every saved field's text, then writes the file if flush is set.
    void saveData(bool flush) override;

    virtual bool getBannerEnable() const;
    virtual void setBannerEnable(bool value);
    /// Comma-separated banner identifiers.
    virtual std::string getBannerIds() const;
    virtual void setBannerIds(std::string value);
    /// The banner identifier at the rotation index (0 when the list has no part).
    virtual int getBannerId();
    /// Advances the rotation by one, then getBannerId().
    virtual int getNextBannerId();
    virtual bool getResultBannerEnable() const;
    virtual void setResultBannerEnable(bool value);
    virtual bool getWallEnable() const;
    virtual void setWallEnable(bool value);
    virtual std::string getWallId() const;
    virtual void setWallId(std::string value);
    virtual bool getInterstitialEnable() const;
    virtual void setInterstitialEnable(bool value);
    /// The interstitial identifier as an integer (atoi rules).
    virtual int getInterstitialId();
    virtual bool getRewardEnable() const;
    virtual void setRewardEnable(bool value);
    virtual bool getVideoEnable() const;
    virtual void setVideoEnable(bool value);
    virtual bool getSnsEnable() const;
    virtual void setSnsEnable(bool value);
    /// Time of the last configuration update, seconds since 1970-01-01 UTC.
    virtual double getUpdateTime() const;
    /// updateTime = now.
    virtual void setUpdateTime();
    /// Applies a JSON configuration document (members of the right type only), then
    /// setUpdateTime() in every case. Memory only; saveData persists.
    virtual void setData(std::string json);

    /// The integer value of text (atoi rules; 0 for an empty or non-numeric text).
    static int parseId(std::string text);

protected:
    AdsData();

    int bannerIndex = 0;
    std::string interstitialId;
    bool bannerEnable = true;
    std::string bannerIds = "2,6,5,16";
    bool resultBannerEnable = true;
    bool wallEnable = true;
    std::string wallId;
    bool interstitialEnable = true;
    bool rewardEnable = true;
    bool videoEnable = true;
    bool snsEnable = true;
    double updateTime = 0;
};
