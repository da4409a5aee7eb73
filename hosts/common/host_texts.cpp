/*
 * Looks up the hosts' own labels in one constant table, with a row per text and a column per
 * language. hostText asks the application for the language on every call, so a change of language
 * shows from the next lookup, and secondsLeftText builds on it to put in the number.
 */
#include "host_texts.h"

#include "core/application.h"

namespace skyhop {

namespace {

struct Row {
    HostText id;
    const char* en;
    const char* ja;
    const char* ko;
};

// Rows are found by id, not by position, so their order is free. A HostText value added without a
// row still compiles, and hostText then gives an empty string for it.
const Row kRows[] = {
    {HostText::Ok, "OK", "OK", "확인"},
    {HostText::Leaderboard, "Leaderboard", "ランキング", "랭킹"},
    {HostText::NoScores, "No scores yet.", "まだ記録がありません。", "아직 기록이 없습니다."},
    {HostText::BoardNormal, "Normal", "ノーマル", "노멀"},
    {HostText::BoardHard, "Hard", "ハード", "하드"},
    {HostText::BoardTime, "Time attack 100 m", "タイムアタック 100m", "타임 어택 100m"},
    {HostText::BoardTotal, "Total", "合計", "합계"},
    {HostText::Metres, " m", " m", " m"},
    {HostText::Seconds, " sec", " 秒", " 초"},
    {HostText::Store, "Store", "ストア", "스토어"},
    {HostText::StoreWhat, "A phone opens this game's page in its store here.",
     "スマートフォンでは、ここでストアのこのゲームのページが開きます。",
     "휴대폰에서는 여기서 스토어의 이 게임 페이지가 열립니다."},
    {HostText::Review, "Review", "レビュー", "리뷰"},
    {HostText::ReviewWhat, "A phone asks here for a rating of this game in its store.",
     "スマートフォンでは、ここでストアでのこのゲームの評価をお願いします。",
     "휴대폰에서는 여기서 스토어에서 이 게임의 평가를 부탁합니다."},
    {HostText::Reward, "Rewards", "リワード", "리워드"},
    {HostText::RewardWhat, "A phone opens the offers of free rewards here.",
     "スマートフォンでは、ここで無料リワードのオファーが開きます。",
     "휴대폰에서는 여기서 무료 리워드 제안이 열립니다."},
    {HostText::Banner, "Banner ad", "バナー広告", "배너 광고"},
    {HostText::MyBanner, "More games from us", "おすすめのゲーム", "추천 게임"},
    {HostText::ResultBanner, "Result banner ad", "リザルト広告", "결과 광고"},
    {HostText::Interstitial, "Advertisement", "広告", "광고"},
    {HostText::Video, "Video ad", "動画広告", "동영상 광고"},
    {HostText::VideoWhat, "Watch to the end to continue.", "最後まで見るとコンティニューできます。",
     "끝까지 보면 이어서 할 수 있습니다."},
    {HostText::SecondsLeft, "%d s left", "残り %d 秒", "%d초 남음"},
    {HostText::Close, "Close", "閉じる", "닫기"},
};

}  // namespace

std::string hostText(HostText text) {
    const kit::LanguageType lang = kit::Application::getCurrentLanguage();
    for (const Row& row : kRows) {
        if (row.id != text) continue;
        if (lang == kit::LanguageType::JAPANESE) return row.ja;
        if (lang == kit::LanguageType::KOREAN) return row.ko;
        return row.en;
    }
    return "";
}

std::string secondsLeftText(int seconds) {
    std::string text = hostText(HostText::SecondsLeft);
    // The marker is searched for because its place differs by language: 5 gives "5 s left" in
    // English but "残り 5 秒" in Japanese.
    const size_t at = text.find("%d");
    // The 2 is the length of "%d"; a translation without the marker comes back unchanged.
    if (at != std::string::npos) text.replace(at, 2, std::to_string(seconds));
    return text;
}

}  // namespace skyhop
