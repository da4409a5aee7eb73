/*
 * Stands in for a phone's services on the desktop: dialogs, banners and ad cards become state that
 * hostScreen gathers, while analytics, shares and scores go to files under the writable path. Ads
 * and dialog answers run on worker threads that report to the game through the reserve calls. With
 * a stepped clock, advanceHostClock releases those threads one at a time and waits are counted in
 * ticks, so their order repeats from run to run; otherwise they follow the steady clock. Separate
 * mutexes guard workers, status, dialogs and files. shutdown stops and joins the threads, and no
 * worker starts after it.
 */
#include "desktop_utils.h"

#include "host_leaderboard.h"
#include "host_texts.h"

#include "Data/AdsData.h"
#include "Data/AppData.h"

#include "base/log.h"
#include "core/director.h"
#include "platform/file_utils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>

namespace skyhop {

const char* const DesktopUtils::kAnalyticsLogFile = "analytics.log";
const char* const DesktopUtils::kLeaderboardFile = LocalLeaderboard::kFile;
const char* const DesktopUtils::kShareFile = "share.txt";
const char* const DesktopUtils::kTimeAttackBoard = LocalLeaderboard::kTimeAttackBoard;

namespace {

constexpr double kStatusStep = 0.1;       // seconds between two countdown updates
constexpr double kToastSeconds = 2.0;
constexpr double kStopWaitSeconds = 1.0;  // longest wait for the replayed "shown" to stop the loop

// The steady clock never jumps when the system time is set, so a countdown cannot stretch or end
// early.
double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The name is appended as it is, so the writable path has to end with its separator.
std::string writablePath(const char* file) {
    return kit::FileUtils::getInstance()->getWritablePath() + file;
}

// One field of a log line: tabs and line breaks would split the line.
std::string field(const std::string& s) {
    // Each separator becomes one space, so "a\tb" is logged as "a b" and an event line keeps its
    // number of columns.
    std::string out = s;
    for (char& c : out) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return out;
}

std::string utcTimestamp() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    // gmtime_r fills the caller's own struct; gmtime would share one static buffer between
    // threads.
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// Null when there is no AppData yet or it holds no ads data; the ad and banner methods that use it
// then do nothing.
AdsData* adsData() {
    AppData* app = AppData::sharedInstance();
    return app ? app->getAdsData() : nullptr;
}

// A function-local static, built at first use, so it is ready whichever of configureShared and
// sharedInstance runs first.
DesktopUtilsConfig& sharedConfig() {
    static DesktopUtilsConfig config;
    return config;
}

}  // namespace

// One background job. The vector holds it by unique_ptr, so the raw pointers kept by its thread
// and by turn_ stay valid when the vector grows. Its thread must be joined before it is destroyed,
// which startWorker and shutdown see to.
struct DesktopUtils::Worker {
    std::thread thread;
    // Set under workersMutex_ as the thread's last act, so whoever reads it true under that lock
    // can join without waiting on a thread that still needs the lock.
    std::atomic<bool> done{false};
    bool starting = true;        // guarded by workersMutex_
    bool waiting = false;        // in a tick wait (guarded by workersMutex_)
    unsigned long until = 0;     // the tick that wait ends at
    unsigned long progress = 0;  // the tick of its last report or countdown step
};

DesktopUtils::DesktopUtils(const DesktopUtilsConfig& config) : config_(config) {}

DesktopUtils::~DesktopUtils() {
    shutdown();
}

DesktopUtils* DesktopUtils::sharedInstance() {
    // Never destroyed, like every single instance of the game; the program calls shutdown().
    static DesktopUtils* instance = new DesktopUtils(sharedConfig());
    return instance;
}

// Call it before the first sharedInstance, which builds the one instance from the configuration as
// it stands at that moment.
void DesktopUtils::configureShared(const DesktopUtilsConfig& config) {
    sharedConfig() = config;
}

// --- queries and plain services ------------------------------------------------------------

int DesktopUtils::getNetworkState() {
    return config_.offline ? 0 : 1;
}

void DesktopUtils::postSns(const std::string& text, const std::string& imagePath) {
    OsUtils::postSns(text, imagePath);
    std::string content = text;
    // Keeps the image on a line of its own: text "Hi" with image "/a.png" gives "Hi", then "image:
    // /a.png".
    if (content.empty() || content.back() != '\n') content += '\n';
    if (!imagePath.empty()) content += "image: " + imagePath + "\n";
    const std::string path = writablePath(kShareFile);
    std::lock_guard<std::mutex> lock(filesMutex_);
    if (kit::FileUtils::writeStringToFile(content, path)) {
        kit::log("DesktopUtils: shared to %s", path.c_str());
    } else {
        kit::log("DesktopUtils: the share could not be written to %s", path.c_str());
    }
}

void DesktopUtils::startGame() {
    kit::log("DesktopUtils: startGame");
}

void DesktopUtils::endGame() {
    kit::log("DesktopUtils: endGame");
}

// A view a phone would open, as a card that says so; closed by its button.
void DesktopUtils::openCard(HostText title, HostText what) {
    openDialog(viewCard(hostText(title), hostText(what)));
}

void DesktopUtils::showStoreView() {
    openCard(HostText::Store, HostText::StoreWhat);
}

void DesktopUtils::showReviewView() {
    openCard(HostText::Review, HostText::ReviewWhat);
}

void DesktopUtils::showRewardView() {
    AdsData* ads = adsData();
    if (!ads || !ads->getRewardEnable()) return;
    openCard(HostText::Reward, HostText::RewardWhat);
}

void DesktopUtils::showGDPRDialog() {
    kit::log("DesktopUtils: no data-protection consent is needed on the desktop");
}

void DesktopUtils::runExit() {
    kit::log("DesktopUtils: runExit");
    // Only raises a flag; nothing is torn down here, so the caller can finish what it is doing.
    exitRequested_ = true;
}

void DesktopUtils::showToast(const std::string& text) {
    kit::log("DesktopUtils: toast: %s", text.c_str());
    std::lock_guard<std::mutex> lock(statusMutex_);
    toast_ = text;
    // The end is set on the host's clock, so with ticks of 1/60 s a toast lasts 120 ticks however
    // fast the frames really run.
    toastUntil_ = hostNow() + kToastSeconds;
}

std::string DesktopUtils::toastText() const {
    std::lock_guard<std::mutex> lock(statusMutex_);
    return hostNow() < toastUntil_ ? toast_ : std::string();
}

// --- banners -------------------------------------------------------------------------------

void DesktopUtils::showBanner() {
    AdsData* ads = adsData();
    if (!ads || !ads->getBannerEnable()) return;
    // exchange returns the old value, so repeated calls log only the real change. The other banner
    // methods work the same way.
    if (!bannerShown_.exchange(true)) kit::log("DesktopUtils: banner shown");
}

void DesktopUtils::hideBanner() {
    if (bannerShown_.exchange(false)) kit::log("DesktopUtils: banner hidden");
}

void DesktopUtils::showMyBanner() {
    if (!myBannerShown_.exchange(true)) kit::log("DesktopUtils: own banner shown");
}

void DesktopUtils::hideMyBanner() {
    if (myBannerShown_.exchange(false)) kit::log("DesktopUtils: own banner hidden");
}

void DesktopUtils::showAdsResultBanner() {
    AdsData* ads = adsData();
    if (!ads || !ads->getResultBannerEnable()) return;
    if (!resultBannerShown_.exchange(true)) kit::log("DesktopUtils: result banner shown");
}

void DesktopUtils::hideAdsResultBanner() {
    if (resultBannerShown_.exchange(false)) kit::log("DesktopUtils: result banner hidden");
}

// --- analytics -----------------------------------------------------------------------------

void DesktopUtils::appendAnalytics(const std::string& fields) {
    // The time is taken before the lock, so a line that waited for the file carries the moment of
    // its event.
    const std::string line = utcTimestamp() + "\t" + fields + "\n";
    const std::string path = writablePath(kAnalyticsLogFile);
    std::lock_guard<std::mutex> lock(filesMutex_);
    // One write per line (lines of two processes never mix); the file layer logs a refusal.
    kit::FileUtils::appendToFile(path, line);
}

void DesktopUtils::sendAnalyticsScene(const std::string& name) {
    appendAnalytics("scene\t" + field(name));
}

void DesktopUtils::sendAnalyticsEvent(const std::string& category, const std::string& action,
                                      const std::string& label, int value) {
    appendAnalytics("event\t" + field(category) + "\t" + field(action) + "\t" + field(label) + "\t" +
                    std::to_string(value));
}

// --- leaderboard ---------------------------------------------------------------------------

std::map<std::string, std::string> DesktopUtils::readBestScores() const {
    std::lock_guard<std::mutex> lock(filesMutex_);
    std::string bad;
    return LocalLeaderboard::read(writablePath(kLeaderboardFile), &bad);
}

void DesktopUtils::submitRankData(const std::string& id, const std::string& score, int decimals) {
    // The one files mutex also covers reading the scores, so a read in this process never meets a
    // submit halfway.
    std::lock_guard<std::mutex> lock(filesMutex_);
    LocalLeaderboard::submit(writablePath(kLeaderboardFile), id, score, decimals, "DesktopUtils");
}

void DesktopUtils::showRankView() {
    // readBestScores has released the files mutex by the time the dialog is opened, so the two
    // locks are never held together.
    openDialog(viewCard(hostText(HostText::Leaderboard), LocalLeaderboard::message(readBestScores())));
}

// --- dialogs -------------------------------------------------------------------------------

void DesktopUtils::showDialog(const std::string& title, const std::string& message, const std::string& yes,
                              const std::string& no, long tag) {
    openDialog(questionDialog(title, message, yes, no, tag));
}

void DesktopUtils::openDialog(DialogRequest dialog) {
    {
        std::lock_guard<std::mutex> lock(dialogMutex_);
        // Ids rise in opening order under the lock, and new dialogs go to the back, so the front
        // is the oldest one still open.
        dialog.id = nextDialogId_++;
        dialogs_.push_back(dialog);
    }
    kit::log("DesktopUtils: dialog %u (tag %ld): \"%s\" \"%s\" [%s] [%s]", dialog.id, dialog.tag,
             dialog.title.c_str(), dialog.message.c_str(), dialog.yes.c_str(), dialog.no.c_str());
}

bool DesktopUtils::answerDialog(unsigned id, bool yes) {
    DialogRequest dialog;
    {
        std::lock_guard<std::mutex> lock(dialogMutex_);
        auto it = dialogs_.begin();
        while (it != dialogs_.end() && it->id != id) ++it;
        // An unknown id, or one already answered, is refused. Since the entry is erased under the
        // same lock, two answers to one dialog can report only once.
        if (it == dialogs_.end()) return false;
        dialog = *it;
        dialogs_.erase(it);
    }
    // A one-button dialog has only its "no" button.
    const bool ok = yes && !dialog.yes.empty();
    kit::log("DesktopUtils: dialog %u (tag %ld) answered %s", dialog.id, dialog.tag, ok ? "yes" : "no");
    // Plain cards have no result for the game, so closing them starts no worker.
    if (!dialog.reportsResult) return true;
    // A phone's dialog reports from the host's thread, like the ads.
    const long tag = dialog.tag;
    // The answer is reserved before markStarted, so without ticks waitUntilHostSettled returns
    // only once the game's answer is in place. With ticks it is reserved at the next tick.
    startWorker("dialog answer", [this, tag, ok](Worker& w) {
        reserveResultDialog(tag, ok);
        markStarted(w);
    });
    return true;
}

bool DesktopUtils::answerOldestDialog(bool yes) {
    unsigned id = 0;
    {
        std::lock_guard<std::mutex> lock(dialogMutex_);
        if (dialogs_.empty()) return false;
        // Only the id is taken here, because answerDialog locks the same mutex. If another thread
        // answers that dialog in between, the result is false.
        id = dialogs_.front().id;
    }
    return answerDialog(id, yes);
}

std::vector<DialogRequest> DesktopUtils::openDialogs() const {
    std::lock_guard<std::mutex> lock(dialogMutex_);
    return dialogs_;
}

// Each part is copied under its own lock, so the whole is not one instant: a worker may move on
// between the status of the ad and the toast. Of several open dialogs only the oldest is given.
HostScreen DesktopUtils::hostScreen() const {
    HostScreen s;
    const std::vector<DialogRequest> open = openDialogs();
    if (!open.empty()) {
        s.hasDialog = true;
        s.dialog = open.front();
    }
    s.banner = isBannerShown();
    s.myBanner = isMyBannerShown();
    s.resultBanner = isResultBannerShown();
    s.ad = adCard();
    s.toast = toastText();
    s.safeArea = config_.safeArea;
    return s;
}

// --- status line ---------------------------------------------------------------------------

void DesktopUtils::setStatus(const std::string& text, double seconds) {
    std::lock_guard<std::mutex> lock(statusMutex_);
    status_ = text;
    // Zero stands for a text without an end, which stays until the next setStatus; a countdown
    // uses this and clears it itself.
    statusUntil_ = seconds > 0.0 ? hostNow() + seconds : 0.0;
}

std::string DesktopUtils::getStatusText() const {
    std::lock_guard<std::mutex> lock(statusMutex_);
    const double now = hostNow();
    // A timed text that has run out, or an empty one, gives way to a toast that is still current.
    if (statusUntil_ == 0.0 || now < statusUntil_) {
        if (!status_.empty()) return status_;
    }
    return now < toastUntil_ ? toast_ : std::string();
}

void DesktopUtils::setAdCard(AdCard::Kind kind, double secondsLeft, double totalSeconds) {
    std::lock_guard<std::mutex> lock(statusMutex_);
    adCard_.kind = kind;
    adCard_.secondsLeft = secondsLeft;
    // The total changes only when a positive one is given or the card is cleared. Countdown steps
    // pass just the time left and so keep the total set when the ad opened.
    if (totalSeconds > 0.0 || kind == AdCard::Kind::None) adCard_.totalSeconds = totalSeconds;
}

AdCard DesktopUtils::adCard() const {
    std::lock_guard<std::mutex> lock(statusMutex_);
    return adCard_;
}

// Returns false when no ad card is up. Otherwise it leaves a request that countDown takes at its
// next step; without ticks that step can be up to 0.1 s away, since the timed wait there ends
// early only for shutdown.
bool DesktopUtils::closeAd() {
    if (adCard().kind == AdCard::Kind::None) return false;
    std::lock_guard<std::mutex> lock(workersMutex_);
    closeRequested_ = true;
    // The ad's thread hears it at the next tick, not at the end of its countdown step.
    for (auto& w : workers_) {
        // Waits are only ever shortened. At tick 10 a wait ending at 15 now ends at 11, while one
        // already due at 11 is left alone.
        if (!w->done && w->waiting && w->until > hostTick_ + 1) w->until = hostTick_ + 1;
    }
    workersCv_.notify_all();
    kit::log("DesktopUtils: the ad's close button");
    return true;
}

// Reads and clears the request in one go, so one press closes one ad. The caller holds
// workersMutex_.
bool DesktopUtils::takeCloseRequest() {
    const bool requested = closeRequested_;
    closeRequested_ = false;
    return requested;
}

// --- simulated ads -------------------------------------------------------------------------

void DesktopUtils::startWorker(const char* name, std::function<void(Worker&)> body) {
    std::lock_guard<std::mutex> lock(workersMutex_);
    if (stopping_) return;
    for (auto it = workers_.begin(); it != workers_.end();) {
        // Joining with the lock held cannot hang: done is set under this lock, so the thread has
        // already let go of it.
        if ((*it)->done) {
            (*it)->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
    auto worker = std::make_unique<Worker>();
    Worker* w = worker.get();
    w->progress = hostTick_;
    ++starting_;
    kit::log("DesktopUtils: %s starts", name);
    // With ticks, an ad asked for during a frame begins at the next tick, never amid the frame;
    // that tick is fixed here, not when the thread happens to run.
    const bool stepped = this->stepped();
    if (stepped) {
        // Set before the thread exists, so waitUntilHostSettled counts the worker as settled and
        // advanceHostClock can give it its turn even if the system has not scheduled it yet.
        w->waiting = true;
        w->until = hostTick_ + 1;
    }
    w->thread = std::thread([this, w, stepped, body = std::move(body)] {
        if (!stepped || waitForTick(*w)) body(*w);
        // Covers a body that returned early or never ran; otherwise starting_ would stay above
        // zero and waitUntilHostSettled would block.
        markStarted(*w);
        std::lock_guard<std::mutex> done(workersMutex_);
        w->done = true;
        workersCv_.notify_all();
    });
    workers_.push_back(std::move(worker));
}

// Lowers starting_ once per worker however often it is called, so bodies may call it early and
// startWorker's thread may call it again at the end.
void DesktopUtils::markStarted(Worker& worker) {
    std::lock_guard<std::mutex> lock(workersMutex_);
    if (!worker.starting) return;
    worker.starting = false;
    --starting_;
    workersCv_.notify_all();
}

// Pauses a worker and returns false only when the program is stopping, in which case the body must
// return without reporting. A zero or negative time returns at once.
bool DesktopUtils::waitFor(Worker& worker, double seconds) {
    std::unique_lock<std::mutex> lock(workersMutex_);
    if (seconds <= 0.0) return !stopping_;
    if (!stepped()) {
        // The predicate puts the thread back to sleep when the notice was meant for another worker
        // or the runner.
        workersCv_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping_; });
        return !stopping_;
    }
    // The small allowance keeps 0.1 s at six ticks of 1/60 s despite rounding.
    const double ticks = std::ceil(seconds / config_.tickSeconds - 1e-6);
    // At least one tick, so the wait always ends in the future and advanceHostClock can hand the
    // turn on. With 1/60 s ticks, 0.01 s is 0.6 of a tick and becomes 1.
    worker.until = hostTick_ + static_cast<unsigned long>(std::max(1.0, ticks));
    worker.waiting = true;
    workersCv_.notify_all();  // the runner may be waiting for this worker to settle
    lock.unlock();
    return waitForTick(worker);
}

bool DesktopUtils::waitForTick(Worker& worker) {
    std::unique_lock<std::mutex> lock(workersMutex_);
    // The tick being reached is not enough: the worker also needs its turn, or several would wake
    // together and reserve in random order. Shutdown releases it regardless.
    workersCv_.wait(lock, [this, &worker] { return stopping_ || (hostTick_ >= worker.until && turn_ == &worker); });
    worker.waiting = false;
    return !stopping_;
}

// Time for toasts, status and countdowns. It takes no lock, so it can be called with statusMutex_
// held.
double DesktopUtils::hostNow() const {
    return stepped() ? static_cast<double>(hostTick_) * config_.tickSeconds : nowSeconds();
}

void DesktopUtils::markProgress(Worker& worker) {
    std::lock_guard<std::mutex> lock(workersMutex_);
    worker.progress = hostTick_;
}

DesktopUtils::CountDown DesktopUtils::countDown(Worker& worker, AdCard::Kind kind, const std::string& label,
                                                double seconds) {
    // The end is fixed once and the time left is worked out afresh each step, so late wake-ups do
    // not add up. With 1/60 s ticks, 0.25 s goes as 6, 6 and 3 ticks, 15 in all.
    const double end = hostNow() + seconds;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(workersMutex_);
            // Checked before the time left, so a press during the last step still counts as
            // closed. setStatus takes statusMutex_ inside workersMutex_ here; no code may take the
            // two in the opposite order.
            if (takeCloseRequest()) {
                setStatus("", 0.0);
                return CountDown::Closed;
            }
        }
        const double left = end - hostNow();
        // A remainder this small is rounding, and with ticks it would otherwise cost one more
        // whole tick.
        if (left <= 1e-9) break;
        char text[96];
        std::snprintf(text, sizeof text, "%s %.1f s", label.c_str(), left);
        setStatus(text, 0.0);
        setAdCard(kind, left);
        markProgress(worker);
        if (!waitFor(worker, std::min(kStatusStep, left))) return CountDown::Stopped;
    }
    setStatus("", 0.0);
    return CountDown::Done;
}

bool DesktopUtils::isShowEntryPending() {
    // The pending list is shared with the game's thread, so the whole walk stays under its lock.
    std::lock_guard<std::recursive_mutex> lock(callbackMutex);
    for (size_t i = 0; i < pendingCallbacks.size(); ++i) {
        if (pendingCallbacks.at(i)->intValue() == kCallbackShowVideoAds) return true;
    }
    return false;
}

void DesktopUtils::showAdsInterstitial() {
    AdsData* ads = adsData();
    if (!ads || !ads->getInterstitialEnable()) return;
    // The base call comes first, while no worker exists yet that could report the close.
    OsUtils::showAdsInterstitial();
    const double seconds = config_.interstitialSeconds;
    {
        std::lock_guard<std::mutex> lock(workersMutex_);
        closeRequested_ = false;  // a press on an earlier card does not close this one
    }
    // The card is set before the worker starts: closeAd refuses while no card is up, and a short
    // countdown could otherwise clear the card before it was set, leaving it on screen.
    setAdCard(AdCard::Kind::Interstitial, seconds, seconds);
    startWorker("interstitial", [this, seconds](Worker& w) {
        // The frame loop is already stopped: nothing races this thread.
        markStarted(w);
        const CountDown ended = countDown(w, AdCard::Kind::Interstitial, "Ad", seconds);
        if (ended == CountDown::Stopped) return;
        // The card goes before the close is reserved, so the game never resumes under a finished
        // ad.
        setAdCard(AdCard::Kind::None, 0.0);
        kit::log(ended == CountDown::Closed ? "DesktopUtils: interstitial closed by its button"
                                            : "DesktopUtils: interstitial closed");
        reserveCallback(kCallbackCloseAdsInterstitial);
    });
}

void DesktopUtils::precacheVideoAds() {
    if (!config_.videoStock) {
        kit::log("DesktopUtils: no video in stock to precache");
        return;
    }
    if (!videoPrecached_.exchange(true)) kit::log("DesktopUtils: video precached");
}

void DesktopUtils::showVideoAds() {
    // The worker gets its own copy, so every stage of one video uses the same settings.
    const DesktopUtilsConfig config = config_;
    {
        std::lock_guard<std::mutex> lock(workersMutex_);
        closeRequested_ = false;
    }
    if (config.videoStock) setAdCard(AdCard::Kind::Video, config.videoSeconds, config.videoSeconds);
    startWorker("video", [this, config](Worker& w) {
        // A stop during this delay returns with nothing reserved; startWorker's thread still does
        // the markStarted.
        if (!waitFor(w, config.hostDelaySeconds)) return;
        if (!config.videoStock) {
            // Failing hosts report the result and the close too, and never "shown".
            kit::log("DesktopUtils: no video in stock");
            reserveResultVideoAds(false);
            reserveCallback(kCallbackCloseVideoAds);
            return;
        }
        reserveCallback(kCallbackShowVideoAds);
        // Only after "shown" is reserved, so without ticks waitUntilHostSettled holds the runner
        // until the game can hear it.
        markStarted(w);
        markProgress(w);
        // The end must not overtake the replay of "shown": replayed in one frame, newest
        // first, the close would run before the stop it is meant to undo and the loop would
        // stay stopped.
        while (isShowEntryPending()) {
            if (!waitFor(w, 0.01)) return;
        }
        // Bounded, so a game that does not stop its loop on "shown" delays the countdown by about
        // a second instead of forever.
        const double stopDeadline = hostNow() + kStopWaitSeconds;
        while (kit::Director::getInstance()->isAnimating() && hostNow() < stopDeadline) {
            if (!waitFor(w, 0.005)) return;
        }
        const CountDown ended = countDown(w, AdCard::Kind::Video, "Video", config.videoSeconds);
        if (ended == CountDown::Stopped) return;
        setAdCard(AdCard::Kind::None, 0.0);
        videoPrecached_ = false;
        // Closed before its end, a video earns nothing: the game hears a failed video.
        const bool watched = ended == CountDown::Done;
        kit::log(watched ? "DesktopUtils: video watched to the end" : "DesktopUtils: video closed before its end");
        reserveResultVideoAds(watched);
        reserveCallback(kCallbackCloseVideoAds);
    });
}

// Call it before going on with a frame. Without ticks it waits until every new worker has passed
// markStarted; with ticks, until each unfinished worker sleeps towards a later tick, so that none
// reserves anything amid the frame.
void DesktopUtils::waitUntilHostSettled() {
    std::unique_lock<std::mutex> lock(workersMutex_);
    if (!stepped()) {
        workersCv_.wait(lock, [this] { return starting_ == 0 || stopping_; });
        return;
    }
    workersCv_.wait(lock, [this] {
        if (stopping_) return true;
        for (const auto& w : workers_) {
            if (!w->done && !(w->waiting && w->until > hostTick_)) return false;
        }
        return true;
    });
}

// Moves the clock by one tick and lets the workers due at it run, returning once each has finished
// or gone back to waiting. Does nothing without ticks.
void DesktopUtils::advanceHostClock() {
    if (!stepped()) return;
    std::unique_lock<std::mutex> lock(workersMutex_);
    ++hostTick_;
    // One worker at a time, oldest first: two ads whose waits end at the same tick reserve in
    // the same order every run.
    for (size_t i = 0; i < workers_.size() && !stopping_; ++i) {
        Worker* w = workers_[i].get();
        if (w->done || !w->waiting || w->until > hostTick_) continue;
        turn_ = w;
        workersCv_.notify_all();
        // The wait gives up the lock, which the worker needs to run. Its turn ends when it is done
        // or waits for a later tick, and only then is the next one looked at.
        workersCv_.wait(lock, [this, w] { return stopping_ || w->done || (w->waiting && w->until > hostTick_); });
    }
    turn_ = nullptr;
}

bool DesktopUtils::isAdProgressing(unsigned long ticks) const {
    std::lock_guard<std::mutex> lock(workersMutex_);
    for (const auto& w : workers_) {
        // A report at tick 100 with a span of 60 counts as progress up to tick 160 and no longer
        // at 161. Without ticks the clock stays put, so an unfinished worker counts as
        // progressing.
        if (!w->done && w->progress + ticks >= hostTick_) return true;
    }
    return false;
}

bool DesktopUtils::isAdRunning() const {
    std::lock_guard<std::mutex> lock(workersMutex_);
    for (const auto& w : workers_) {
        if (!w->done) return true;
    }
    return false;
}

// May be called again, as the destructor does: the second call finds no workers left.
void DesktopUtils::shutdown() {
    std::vector<std::unique_ptr<Worker>> workers;
    {
        std::lock_guard<std::mutex> lock(workersMutex_);
        stopping_ = true;
        // The list is taken out and the lock released before joining, because each thread needs
        // that lock to see the stop and to mark itself done.
        workers.swap(workers_);
        workersCv_.notify_all();
    }
    for (auto& w : workers) {
        if (w->thread.joinable()) w->thread.join();
    }
    // Cleared after the joins, so no worker can write a countdown or a card afterwards.
    setStatus("", 0.0);
    setAdCard(AdCard::Kind::None, 0.0);
}

}  // namespace skyhop

// The one platform bridge of the desktop program.
OsUtils* OsUtils::sharedUtils() {
    return skyhop::DesktopUtils::sharedInstance();
}
