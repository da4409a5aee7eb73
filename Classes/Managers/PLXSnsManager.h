#pragma once
// Direct posting to social networks; this game shares through the host instead (OsUtils::postSns).

#include <string>

class PLXSnsManager {
public:
    /// The single instance (created on first use, never destroyed).
    static PLXSnsManager* sharedInstance();

    /// Always false.
    bool twitterEnabled();
    /// Always false.
    bool facebookEnabled();
    /// Does nothing.
    void showTwitterView(const std::string& text);
    /// Does nothing.
    void showFacebookView(const std::string& text);

private:
    PLXSnsManager() = default;
};
