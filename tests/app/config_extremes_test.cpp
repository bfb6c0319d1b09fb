// Every integer setting of config.ini at both ends of the int range, through the code that uses it: start-up, a stage with the player, its items and hits, a scene, the ending.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <tuple>

#include "core/xSoundManager.h"
#include "script/manager/xScriptManager.h"
#include "stg/score_file.h"
#include "stg/xItemManager.h"
#include "stg/xPlayer.h"
#include "stg/xScoreManager.h"
#include "tests/app/app_fixture.h"

namespace {

struct Setting {
  const char* section;
  const char* key;
};

const Setting kSettings[] = {
#define CONFIG_INT(value, name, section, key, def) {section, key},
#define CONFIG_STRING(value, name, section, key, def)
#include "core/config_items.def"
#undef CONFIG_INT
#undef CONFIG_STRING
    {"STG", "StageCleared"},
    {"STG", "ILoveRuvo"},
    {"STG", "CriticalX2Time"},
    {"STG", "HitX2Time"},
    {"Extra", "HitX2"},
    {"Extra", "HitX3"},
    {"Extra", "HitX4"},
    {"Extra", "HitX5"},
    {"Extra", "HitX6"},
    {"Extra", "endThemeLogoEndFrame"},
    {"Extra", "endThemeMonologueEndFrame"},
    {"Extra", "endThemeStaffEndFrame"},
    {"Extra", "monologueFontSize"},
    {"Extra", "DeleteAssembledScript"},
};

class ConfigExtremesTest : public app::test::GameTest,
                           public ::testing::WithParamInterface<std::tuple<Setting, int>> {};

// The sanitizer build is what makes an overflow here fail; the checks below
// see that the game went on through every part and saved what it holds.
TEST_P(ConfigExtremesTest, TheGameRunsOn) {
  const auto [setting, value] = GetParam();
  dir_.write("config.ini", std::string("[") + setting.section + "]\n" + setting.key + "=" + std::to_string(value) + "\n");
  linkGameData();
  dir_.write("end.vkscript", "host htPlayEndTheme();\nfunc theEnd() {\n  htPlayEndTheme();\n}\n");
  startGame();
  frames(2);

  system->startNewGame();
  system->setState(STATE_STG);
  xPlayer* player = xPlayer::getInstance();
  player->create();
  player->criticalX2Count = 0;
  xItemManager::getInstance()->addItem(3, 400, 300);
  xScoreManager* score = xScoreManager::getInstance();
  for (int i = 0; i < 3; ++i) score->addHit(40000);
  frames(3);
  EXPECT_EQ(system->getState(), STATE_STG);
  player->loseLife();
  frames(3);

  switchTo(STATE_AVG, "data/avg/prologue.txt");
  frames(3);
  EXPECT_EQ(system->getState(), STATE_AVG);

  xScriptManager* scripts = xScriptManager::getInstance();
  script::ThreadIndex thread = scripts->loadScript(activeScriptGroupID, "end.vkscript");
  ASSERT_TRUE(scripts->callFunc("theEnd", activeScriptGroupID, thread));
  frames(xSystem::kSwitchFrame + 5);
  EXPECT_EQ(system->getState(), STATE_ENDING);

  // What htStoreScore and the exit save reads back.
  score->WriteScore();
  stg::ScoreFileRead saved = stg::readScoreFile(stg::kScoreFileName);
  EXPECT_EQ(saved.status, stg::ScoreFileStatus::Ok);
  EXPECT_EQ(saved.value, score->highScore);
  xSoundManager* sound = xSoundManager::existing();
  ASSERT_NE(sound, nullptr);
  sound->saveVolumes();
  EXPECT_EQ(system->getConfigInt(CFG_BGM_VOLUME), sound->bgmVolume);
  EXPECT_EQ(system->getConfigInt(CFG_SE_VOLUME), sound->seVolume);
  EXPECT_EQ(system->getConfigInt(CFG_VOICE_VOLUME), sound->voiceVolume);
  EXPECT_EQ(system->getConfigInt(CFG_BGSOUND_VOLUME), sound->bgSoundVolume);
}

std::string name(const ::testing::TestParamInfo<std::tuple<Setting, int>>& info) {
  const auto& [setting, value] = info.param;
  return std::string(setting.section) + "_" + setting.key + (value < 0 ? "_min" : "_max");
}

INSTANTIATE_TEST_SUITE_P(EndsOfTheIntRange, ConfigExtremesTest,
                         ::testing::Combine(::testing::ValuesIn(kSettings), ::testing::Values(INT_MIN, INT_MAX)),
                         name);

}  // namespace
