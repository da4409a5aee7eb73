/*
 * Acts as a switched-off posting service: both availability checks answer false and both view
 * calls ignore their text.
 */
#include "Managers/PLXSnsManager.h"

PLXSnsManager* PLXSnsManager::sharedInstance() {
    static PLXSnsManager* instance = new PLXSnsManager();
    return instance;
}

bool PLXSnsManager::twitterEnabled() { return false; }
bool PLXSnsManager::facebookEnabled() { return false; }
void PLXSnsManager::showTwitterView(const std::string&) {}
void PLXSnsManager::showFacebookView(const std::string&) {}
