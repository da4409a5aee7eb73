"""Words drawn into pictures, and the language files the game reads its texts from."""

WORDS = {
    "start": {"en": "START", "ja": "スタート", "ko": "시작"},
    "mode": {"en": "MODE SELECT", "ja": "モード選択", "ko": "모드 선택"},
    "retry": {"en": "RETRY", "ja": "リトライ", "ko": "다시 하기"},
    "resume": {"en": "RESUME", "ja": "つづける", "ko": "계속하기"},
    "continue": {"en": "CONTINUE", "ja": "コンティニュー", "ko": "이어하기"},
    "continue_sub": {"en": "watch a video", "ja": "動画を見て", "ko": "동영상 보고"},
    "top": {"en": "TITLE", "ja": "タイトルへ", "ko": "타이틀로"},
    "times_left": {"en": "1 LEFT", "ja": "あと1回", "ko": "1회 남음"},
    "pause": {"en": "PAUSE", "ja": "ポーズ", "ko": "일시정지"},
    "goal": {"en": "GOAL", "ja": "ゴール", "ko": "골"},
    "jump": {"en": "JUMP", "ja": "ジャンプ", "ko": "점프"},
    "mode1": {"en": "NORMAL", "ja": "ノーマル", "ko": "노멀"},
    "mode2": {"en": "HARD", "ja": "ハード", "ko": "하드"},
    "mode3": {"en": "TIME ATTACK", "ja": "タイムアタック", "ko": "타임어택"},
    "mode1_sub": {"en": "How high can you climb?", "ja": "どこまで登れるかな？", "ko": "어디까지 오를 수 있을까?"},
    "mode2_sub": {"en": "Everything twice as fast", "ja": "すべてが2倍速！", "ko": "모든 것이 2배 빠르게"},
    "mode3_sub": {"en": "Race to 100 m", "ja": "100mまでのタイムを競え", "ko": "100m까지 최단 기록"},
    "lock2": {"en": "Reach 500 m to unlock", "ja": "500m到達で解放", "ko": "500m 도달 시 해제"},
    "lock3": {"en": "Reach 100 m to unlock", "ja": "100m到達で解放", "ko": "100m 도달 시 해제"},
    "select_mode": {"en": "SELECT MODE", "ja": "モードをえらぶ", "ko": "모드를 고르세요"},
    "best": {"en": "BEST", "ja": "ベスト", "ko": "최고"},
    "score": {"en": "SCORE", "ja": "スコア", "ko": "점수"},
    "new_record": {"en": "NEW RECORD!", "ja": "新記録！", "ko": "신기록!"},
    "title": {"en": "SKY HOP", "ja": "スカイホップ", "ko": "스카이 홉"},
    "title_sub": {"en": "kick the walls, reach the sky", "ja": "SKY HOP", "ko": "SKY HOP"},
    "copyright": {"en": "\u00a9 Sky Hop Team", "ja": "\u00a9 Sky Hop Team", "ko": "\u00a9 Sky Hop Team"},
    "howto_title": {"en": "HOW TO PLAY", "ja": "あそびかた", "ko": "게임 방법"},
    "howto_1": {"en": "Tap to kick off the wall", "ja": "タップで壁をけってジャンプ", "ko": "탭해서 벽을 차고 점프"},
    "howto_2": {"en": "Tap again in the air", "ja": "空中でもう一回ジャンプ", "ko": "공중에서 한 번 더 점프"},
    "howto_3": {"en": "Avoid enemies and spikes", "ja": "敵とトゲに気をつけて", "ko": "적과 가시를 피하세요"},
    "howto_4": {"en": "Don't hold on too long!", "ja": "つかまりすぎに注意！", "ko": "너무 오래 매달리지 마세요!"},
}

# Sheets whose pictures carry words exist once per language; the others are shared.
SHEETS = (
    ("FILE_CMM_PARTS_1", "cmm_parts_1", True),
    ("FILE_GAME_PARTS_1", "game_parts_1", True),
    ("FILE_GAME_PARTS_2", "game_parts_2", False),
    ("FILE_GAME_PARTS_3", "game_parts_3", False),
    ("FILE_STD_PARTS_1", "std_parts_1", False),
)


def sheet_base(base, per_lang, lang):
    return "%s_%s" % (base, lang) if per_lang else base


STRINGS = {
    "STR_EXIT_TITLE": {"en": "Quit", "ja": "終了", "ko": "종료"},
    "STR_EXIT_MSG": {"en": "Do you want to quit Sky Hop?", "ja": "スカイホップを終了しますか？",
                     "ko": "스카이 홉을 종료하시겠어요?"},
    "STR_EXIT_YES": {"en": "Quit", "ja": "終了する", "ko": "종료"},
    "STR_EXIT_NO": {"en": "Cancel", "ja": "キャンセル", "ko": "취소"},
    "STR_VIDEO_DIALOG": {"en": "Watch a short video and continue from where you fell?",
                         "ja": "動画を見て、落ちたところからコンティニューしますか？",
                         "ko": "짧은 동영상을 보고 떨어진 곳에서 이어하시겠어요?"},
    "STR_VIDEO_DIALOG_YES": {"en": "Watch", "ja": "見る", "ko": "보기"},
    "STR_VIDEO_DIALOG_NO": {"en": "No thanks", "ja": "やめる", "ko": "괜찮아요"},
    "STR_VIDEO_DIALOG_OK": {"en": "OK", "ja": "OK", "ko": "확인"},
    "STR_VIDEO_ERR_STOCK": {"en": "No video is available right now.\\nPlease try again later.",
                            "ja": "ただいま再生できる動画がありません。\\nしばらくしてからお試しください。",
                            "ko": "지금은 재생할 수 있는 동영상이 없어요.\\n잠시 후 다시 시도해 주세요."},
    "STR_VIDEO_ERR_NETWORK": {"en": "Could not connect.\\nPlease check your network connection.",
                              "ja": "通信できませんでした。\\n通信環境をご確認ください。",
                              "ko": "연결할 수 없어요.\\n네트워크 연결을 확인해 주세요."},
    "STR_MODE_RELEASE_TIME": {"en": "You reached 100 m!\\nTime Attack is now unlocked.",
                              "ja": "100m到達！\\nタイムアタックが遊べるようになりました。",
                              "ko": "100m 도달!\\n타임어택 모드가 열렸어요."},
    "STR_MODE_RELEASE_SCORE_HARD": {"en": "You reached 500 m!\\nHard mode is now unlocked.",
                                    "ja": "500m到達！\\nハードモードが遊べるようになりました。",
                                    "ko": "500m 도달!\\n하드 모드가 열렸어요."},
    "STR_DIALOG_OK": {"en": "OK", "ja": "OK", "ko": "확인"},
    "STR_TITLE": {"en": "Sky Hop ", "ja": "スカイホップ ", "ko": "스카이 홉 "},
    "STR_MODE_SCORE_NORMAL": {"en": "Normal", "ja": "ノーマル", "ko": "노멀"},
    "STR_MODE_SCORE_HARD": {"en": "Hard", "ja": "ハード", "ko": "하드"},
    "STR_MODE_TIME": {"en": "Time Attack", "ja": "タイムアタック", "ko": "타임어택"},
    "STR_COLON": {"en": ": ", "ja": "：", "ko": ": "},
    "STR_SNS_COMMENT": {"en": " - can you climb higher?", "ja": " 君はこの記録を超えられる？",
                        "ko": " 이 기록을 넘을 수 있나요?"},
    "STR_SNS_HASH": {"en": "#SkyHop", "ja": "#スカイホップ", "ko": "#스카이홉"},
}

HEADERS = {
    "en": "// Sky Hop texts: English (every language other than Japanese and Korean)",
    "ja": "// Sky Hop texts: Japanese",
    "ko": "// Sky Hop texts: Korean",
}


def language_file(lang):
    """The game's line syntax: "KEY" = "text"; one per line, LF ends, comment lines ignored."""
    lines = [HEADERS[lang], "", "// Sprite sheets loaded at start-up"]
    for key, base, per_lang in SHEETS:
        name = sheet_base(base, per_lang, lang)
        lines.append('"%s_PLIST" = "%s.plist";' % (key, name))
        lines.append('"%s_PNG" = "%s.png";' % (key, name))
    lines += ["", "// Texts"]
    for key, texts in STRINGS.items():
        lines.append('"%s" = "%s";' % (key, texts[lang]))
    return "\n".join(lines) + "\n"


def all_keys():
    keys = []
    for key, _, _ in SHEETS:
        keys += [key + "_PLIST", key + "_PNG"]
    return keys + list(STRINGS)
