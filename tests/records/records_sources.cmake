# The game sources the records tests and fuzzers compile for themselves (paths under Classes/).
set(RECORDS_GAME_SOURCES
  GameDefines.cpp
  Data/JsonText.cpp
  Data/PLXInfoBaseEntity.cpp
  Data/PLXScoreInfoEntity.cpp
  Data/PLXCommonInfoEntity.cpp
  Data/ContinueInfoEntity.cpp
  Data/BaseData.cpp
  Data/AdsData.cpp
  Data/AppData.cpp
  Managers/PLXGameManager.cpp
  Managers/PLXMainManager.cpp
  Managers/PLXSoundEntity.cpp
  Managers/PLXSoundBaseManager.cpp
  Managers/PLXSoundManager.cpp
  Managers/PLXSnsManager.cpp
  Managers/OsUtils.cpp
  Managers/NotificationValues.cpp
  Utils/LocalizedString.cpp
  Utils/Utils.cpp
  Utils/DirectionData.cpp)
list(TRANSFORM RECORDS_GAME_SOURCES PREPEND "${CMAKE_SOURCE_DIR}/Classes/")
