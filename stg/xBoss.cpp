// The boss: creation, attacks and their scripts, hits and transitions, death, and its rings, title, magic circle and life bar.
#include "stg/xBoss.h"

#include <algorithm>

#include "base/resource_path.h"
#include "base/saturating.h"
#include "base/xLogFile.h"
#include "core/config.h"
#include "core/xSoundManager.h"
#include "core/xSystem.h"
#include "engine/platform.h"
#include "gfx/xFloatingText.h"
#include "script/manager/xScriptManager.h"
#include "stg/bullet_targets.h"
#include "stg/mBulletManager.h"
#include "stg/score_link.h"
#include "stg/xEnemy.h"
#include "stg/xPlayer.h"

namespace {

// Made on the first getInstance call and deleted only by resetForTests. Every bullet-target hook
// fetches the boss through getInstance instead of keeping a pointer.
xBoss* gBoss = nullptr;

// The fixed step given to the particle systems and the name box on each update, so they advance as
// if updated 60 times a second.
constexpr float kFrameTime = 1.0f / 60;
constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr int kAppearSound = 10000;
constexpr int kDieSound = 10001;
constexpr int kHitSound = 10002;
constexpr std::int32_t kHitSoundPause = 5;  // a hit sounds at most once in this many frames
// How many updates circleCount runs before the rings stop being updated and drawn. It is also the
// scale time of the white ring when an attack starts.
constexpr std::int32_t kCircleFrames = 120;
// The energy burst runs until energyCount passes 130. At frame 55 both systems get Stop(false):
// they stop emitting, but the particles already out keep moving and drawing until 130.
constexpr std::int32_t kEnergyFrames = 130;
constexpr std::int32_t kEnergyStopFrame = 55;
// Counted in render from the last critical hit. At this frame the critical particles stop
// emitting.
constexpr std::int32_t kCriticalStopFrame = 45;
constexpr float kRingTurn = 1.0f;
constexpr float kMagicCircleTurn = 0.03f;
// The name box sits at the top of the field, and the life bar is drawn along its lower edge at y
// 30.
constexpr gfx::BoxArea kNameBox{185, 5, 200, 30};
constexpr float kLifeBarX = 185, kLifeBarY = 30;

// 32 x 32 cells of the shared particle image.
std::unique_ptr<hgeSprite> cell(const gfx::SharedTexture& texture, float x, float y) {
  // Takes the 32 x 32 source rectangle whose top-left corner is (x, y) in the particle texture.
  return std::make_unique<hgeSprite>(texture.get(), x, y, 32, 32);
}

// A sprite of [image] turning about its centre without end.
std::unique_ptr<xSprite> turningSprite(const std::string& image, float speed) {
  auto s = std::make_unique<xSprite>(image);
  s->setHotSpotCenter();
  s->rotationSpeed = speed;
  s->rotationMode = xSprite::kRotateForever;
  return s;
}

}  // namespace

// The constructor registers hooks that call getInstance back. They only run later, after gBoss has
// been set.
xBoss* xBoss::getInstance() {
  if (!gBoss) gBoss = new xBoss();
  return gBoss;
}

// The destructor empties the bullet-target hooks, so the next getInstance builds a fresh boss and
// registers them again.
void xBoss::resetForTests() {
  delete gBoss;
  gBoss = nullptr;
}

// The script group is made once and kept for the boss's whole life. create and reset only clear
// it.
xBoss::xBoss()
    : scriptGroup(xScriptManager::getInstance()->addScriptGroup()),
      particleTexture(gfx::SharedTexture::load(WStringToString(GetResourcePath("particles.png", RES_GRAPHIC)))),
      hge(hgeCreate(HGE_VERSION)) {
  nameBox = std::make_unique<xTextBox>(kNameBox, core::readConfigString(hge, CFG_STR_UI_FONT), 20);
  energyCell = cell(particleTexture, 32, 0);
  energySCCell = cell(particleTexture, 0, 32);
  dieCell = cell(particleTexture, 32, 32);
  criticalCell = cell(particleTexture, 32, 64);
  // Each particle system draws with one of the cell sprites above. The cells must outlive the
  // systems, which is why the destructor releases the systems first.
  energyParticles = std::make_unique<hgeParticleSystem>("data/particle/bossEnerge.psi", energyCell.get());
  energySCParticles = std::make_unique<hgeParticleSystem>("data/particle/bossEnergeSC.psi", energySCCell.get());
  dieParticles = std::make_unique<hgeParticleSystem>("data/particle/bossDie.psi", dieCell.get());
  criticalParticles = std::make_unique<hgeParticleSystem>("data/particle/enemyCriticalDie.psi", criticalCell.get());
  // Has no texture. Its width is narrowed each update by SetTextureRect to show the remaining
  // life.
  lifeBar = std::make_unique<hgeSprite>(0, 0, 0, kLifeBarWidth, 3);
  circleSprite = turningSprite("circle.png", kRingTurn);
  redCircleSprite = turningSprite("redCircle.png", kRingTurn);
  magicCircleSprite = turningSprite("magicCircle.png", kMagicCircleTurn);

  // The hooks look the boss up on each call instead of capturing this, so bullet code needs no
  // boss header.
  stg::BulletTargets& targets = stg::bulletTargets();
  // False with no sprite, and also when the sprite's alpha is 0. A boss faded out completely is
  // not a target.
  targets.visibleBossPosition = [](float& x, float& y) {
    const xBoss* boss = getInstance();
    return boss->position(x, y) && boss->sprite->sprite->color.a != 0;
  };
  targets.bossFighting = [] { return getInstance()->isActive(); };
  targets.hitBoss = [](float damage) { getInstance()->hit(damage); };
  // Returns false while no attack script is loaded. Otherwise it reports the group and thread that
  // run the current attack.
  targets.bossAttackScript = [](script::GroupId& group, script::ThreadIndex& thread) {
    const xBoss* boss = getInstance();
    if (boss->attackThread == script::kNoThread) return false;
    group = boss->scriptGroup;
    thread = boss->attackThread;
    return true;
  };
}

// Emptying the hooks stops later bullet code from calling getInstance, which would build a new
// boss.
xBoss::~xBoss() {
  stg::BulletTargets& targets = stg::bulletTargets();
  targets.visibleBossPosition = nullptr;
  targets.bossFighting = nullptr;
  targets.hitBoss = nullptr;
  targets.bossAttackScript = nullptr;
  energyParticles.reset();
  energySCParticles.reset();
  dieParticles.reset();
  criticalParticles.reset();
  hge->Release();
}

// With no sprite it returns false and leaves x and y untouched.
bool xBoss::position(float& x, float& y) const {
  if (!sprite) return false;
  x = sprite->sprite->x;
  y = sprite->sprite->y;
  return true;
}

// Null while attackIndex is -1 (before start and after end) and when it runs past the list.
const xBossAttack* xBoss::currentAttack() const {
  if (attackIndex < 0 || static_cast<std::size_t>(attackIndex) >= attacks.size()) return nullptr;
  return &attacks[static_cast<std::size_t>(attackIndex)];
}

// Reads 0 outside a fight, so a life left over after end is never reported.
float xBoss::currentLife() const { return isActive() && currentAttack() ? life : 0.0f; }

// Each counter set to -1 marks its effect as idle. The magic circle is rebuilt with its default
// image, which undoes enableMagicCircle. Stop(true) also removes live particles.
void xBoss::clearState() {
  energyCount = circleCount = transitionCount = titleFrames = criticalCount = -1;
  attackIndex = -1;
  attackThread = script::kNoThread;
  life = 0;
  active = dying = spellCard = immortal = critical = magicCircleOn = bonusLost = false;
  dyingCount = 0;
  titleCount = 0;
  moveFrames = -1;
  moveCount = 0;
  titleSprite.reset();
  magicCircleSprite = turningSprite("magicCircle.png", kMagicCircleTurn);
  magicCircleColor = {1, 1, 1, 1};
  criticalParticles->Stop(true);
  dieParticles->Stop(true);
}

// Bumping generation lets nextAttack and updateDying see that a script call made a new boss. The
// list of attacks is cleared here, so addAttackScript and start must come after create.
void xBoss::create(const std::string& bossName, const std::string& imageFile, float tx, float ty, float tw, float th,
                   int frames) {
  ++generation;
  clearState();
  sprite = std::make_unique<xSpriteCharacWithAnim>(imageFile, tx, ty, tw, th);
  sprite->sprite->setHotSpotCenter();
  sprite->sprite->fade(30, 1.0f, true, false);
  // The idle animation: [frames] cells in a column from the rectangle.
  frames = std::min(frames, stg::kMaxAnimCells);
  // The duration is frames * 6. At least one cell is always added: frames 4 gives 24 frames over
  // cells at ty, ty+th, ty+2th and ty+3th, and frames 0 gives duration 0 and one cell at ty.
  sprite->addAnim(kIdleAnim, static_cast<std::uint32_t>(frames) * 6);
  for (int i = 0; i < std::max(frames, 1); ++i) {
    sprite->addAnimFrame(kIdleAnim, tx, ty + static_cast<float>(i) * th, tw, th);
  }
  sprite->playAnim(kIdleAnim, 0, true);
  name = bossName;
  // With moveCount 0, the next update finds 1 > 0, replays the idle loop and sets moveFrames back
  // to -1.
  moveFrames = 0;
  attacks.clear();
  nameBox->fadeOutOn = false;
  nameBox->setText(StringToWString(name));
  lifeBar->SetTextureRect(0, 0, kLifeBarWidth, 3);
  // From inside the boss's own attack script the runtime frees the old
  // group only when that call has unwound.
  xScriptManager::getInstance()->resetScriptGroup(scriptGroup);
  xSoundManager::getInstance()->playSoundEffect(kAppearSound);
}

// Attacks run in the order they were added: start runs index 0, and each time hit drains a life it
// moves to the next.
void xBoss::addAttackScript(const std::string& file, std::uint32_t attackLife, std::int32_t spare,
                            std::int32_t bonus, bool isSpellCard) {
  attacks.push_back({file, attackLife, spare, bonus, isSpellCard});
}

// The offsets are relative to the sprite's centre. Spell-card attacks use the spell-card burst.
void xBoss::fireEnergy(float dx, float dy) {
  float x = sprite->sprite->x, y = sprite->sprite->y;
  (spellCard ? energySCParticles : energyParticles)->FireAt(x + dx, y + dy);
}

// The red ring always grows to 3 over 30 frames and fades over 60. Only a spell card also grows
// the white ring and sets circleCount to 0, and only then do updateAttack and render handle the
// rings.
void xBoss::startRings(bool isSpellCard, std::uint32_t circleFrames) {
  float x = sprite->sprite->x, y = sprite->sprite->y;
  redCircleSprite->setScale(0, 0);
  redCircleSprite->setPos(x, y);
  redCircleSprite->scaleTo(30, 3, 3);
  redCircleSprite->setColor(kWhite);
  redCircleSprite->fade(60, 0, false, false);
  if (!isSpellCard) return;
  circleCount = 0;
  circleSprite->setScale(0, 0);
  circleSprite->setPos(x, y);
  circleSprite->setColor(kWhite);
  circleSprite->scaleTo(circleFrames, 3, 3);
}

// Needs create first and at least one added attack. moveFrames 30 makes update go back to the
// looping idle animation 31 updates later.
void xBoss::start() {
  if (!sprite) return;
  if (attacks.empty()) {
    WriteLog("xBoss::start: no attack script added");
    return;
  }
  attackIndex = 0;
  energyCount = 0;
  sprite->playAnim(kIdleAnim, 30, false);
  moveCount = 0;
  moveFrames = 30;
  life = static_cast<float>(attacks[0].life);
  spellCard = attacks[0].spellCard;
  // The first hit sound waits until updateAttack has counted this down to 0.
  hitSoundCount = kHitSoundPause;
  bonusLost = false;
  fireEnergy(-4, -4);
  active = true;
  startRings(spellCard, kCircleFrames);
  sprite->sprite->fade(60, 1.0f, true, false);
  // "init" runs only when the first script has loaded.
  if (loadAttack(0)) callAttack("init");
}

// The previous attack thread is unloaded first, so the group holds one attack thread at a time. On
// failure attackThread is kNoThread and the user sees a message box.
bool xBoss::loadAttack(std::size_t index) {
  xScriptManager* scripts = xScriptManager::getInstance();
  if (vm* group = scripts->getScriptGroup(scriptGroup); group && attackThread != script::kNoThread) {
    group->unloadScript(attackThread);
  }
  attackThread = scripts->loadScript(scriptGroup, attacks[index].file);
  if (attackThread != script::kNoThread) return true;
  engine::messageBox("Error loading boss attack script", "Fatal Error", 0x10);
  return false;
}

// Does nothing while no script is loaded.
void xBoss::callAttack(const char* function) {
  if (attackThread == script::kNoThread) return;
  xScriptManager::getInstance()->callFunc(function, scriptGroup, attackThread);
}

// Hits are ignored while immortal, outside a fight, during the pause between attacks, and with no
// current attack.
void xBoss::hit(float damage) {
  if (immortal || !isActive() || transitionCount != -1 || !currentAttack()) return;
  life -= damage;
  if (hitSoundCount == 0) {
    xSoundManager::getInstance()->playSoundEffect(kHitSound);
    hitSoundCount = kHitSoundPause;
  }
  // Compares the chance as a percentage with a random 0..100. A chance of 0.02 gives 2, so only r
  // of 0 or 1 makes a critical hit.
  int r = hge->Random_Int(0, 100);
  critical = xPlayer::getInstance()->criticalChance() * 100 > static_cast<float>(r);
  if (critical) {
    // A critical hit on the boss counts hits, not damage.
    criticalParticles->FireAt(sprite->sprite->x - 16, sprite->sprite->y - 16);
    criticalCount = 0;
    stg::addScoreHit(10);
  }
  // Only a life below 0 ends the attack. Life 10 hit for 10 leaves 0 and the attack goes on until
  // the next hit.
  if (life >= 0) return;
  life = 0;
  std::int32_t bonus = currentAttack()->bonus;
  // The bonus is paid only if the player lost no life during this attack (xPlayer::loseLife sets
  // bonusLost) and the bonus is not 0.
  if (!bonusLost && bonus != 0) {
    stg::addScorePoints(bonus);
    xFloatingTextManager::getInstance()->addText("Bonus: " + IntToString(bonus), "Simhei.ttf", 40, 0xFFFF6000, 400,
                                                  200, 400, 100.1f, 120, 20, 20);
  }
  // With 3 attacks, draining index 1 moves to index 2, and draining index 2 ends the fight.
  if (static_cast<std::size_t>(attackIndex) + 1 < attacks.size()) {
    nextAttack();
  } else {
    end();
  }
}

// If the next script fails to load, the boss is cleared and the game returns to the title.
void xBoss::nextAttack() {
  ++attackIndex;
  if (!loadAttack(static_cast<std::size_t>(attackIndex))) {
    reset();
    xSystem::getInstance()->changeState(STATE_TITLE, true, "");
    return;
  }
  std::uint32_t made = generation;
  xScriptManager::getInstance()->callCurrFunc("onBossLossLife");
  // The handler may have ended the boss or made a new one.
  if (generation != made || !currentAttack() || !sprite) return;
  mBulletManager::getInstance()->clearBullets(true);
  bonusLost = false;
  immortal = false;
  spellCard = currentAttack()->spellCard;
  if (spellCard) startRings(true, kCircleFrames);
  // Starts the pause between attacks. Life stays 0 and hits are ignored until updateAttack refills
  // life and calls "init".
  transitionCount = 0;
}

// Dropping the attacks and the thread stops update from running the script and hides the overlay.
// dying lets updateDying count the death frames.
void xBoss::end() {
  if (!sprite) return;
  dieParticles->FireAt(sprite->sprite->x, sprite->sprite->y);
  attacks.clear();
  life = 0;
  attackIndex = -1;
  attackThread = script::kNoThread;
  active = false;
  transitionCount = -1;
  mBulletManager::getInstance()->clearBullets(true);
  nameBox->fadeStep = 1.0f / 30;
  nameBox->fadeOutOn = true;
  xSoundManager::getInstance()->playSoundEffect(kDieSound);
  // With a die animation, it plays over dieFrames * 5 frames. Without one, the sprite fades and
  // dieFrames becomes 12, so updateDying waits 60 frames.
  if (dieFrames > 0) {
    sprite->playAnim(kDieAnim, static_cast<std::uint32_t>(dieFrames) * 5, false);
    moveCount = 0;
    moveFrames = dieFrames * 5;
  } else {
    dieFrames = 12;
    sprite->sprite->fade(30, 0, false, false);
  }
  magicCircleSprite->fade(30, 0, false, false);
  dying = true;
}

// Without a sprite, update and moveTo do nothing. dieFrames 0 makes the next boss fade out unless
// it sets a die animation.
void xBoss::reset() {
  sprite.reset();
  clearState();
  attacks.clear();
  dieFrames = 0;
  nameBox->setText(L"");
  xScriptManager::getInstance()->resetScriptGroup(scriptGroup);
}

// The attack also updates during in-stage dialogue, where callAttack does nothing without a
// thread. The sprite is checked again after each step because scripts may reset the boss.
void xBoss::update() {
  if (!sprite) return;
  GameState state = xSystem::getInstance()->getState();
  if ((state == STATE_STG && attackThread != script::kNoThread) || state == STATE_AVG_IN_STG) updateAttack();
  if (sprite && dying) updateDying();
  // Ends a timed animation or move by going back to the looping idle animation.
  if (sprite && moveFrames != -1 && ++moveCount > moveFrames) {
    sprite->playAnim(kIdleAnim, 0, true);
    moveFrames = -1;
  }
}

void xBoss::updateAttack() {
  float x = sprite->sprite->x, y = sprite->sprite->y;
  if (circleCount != -1) {
    circleSprite->setPos(x, y);
    circleSprite->update();
    redCircleSprite->update();
    if (++circleCount > kCircleFrames) circleCount = -1;
  }
  if (transitionCount != -1) {
    // After kTransitionFrames + 1 updates, life is refilled from the new attack, the energy burst
    // restarts, and the script's "init" runs. Before that, "update" is not called.
    if (++transitionCount > kTransitionFrames) {
      transitionCount = -1;
      life = currentAttack() ? static_cast<float>(currentAttack()->life) : 0.0f;
      energyCount = 0;
      fireEnergy(-16, -16);
      callAttack("init");
    }
  } else {
    callAttack("update");
  }
  // The script may have ended or replaced the boss.
  if (!sprite) return;
  x = sprite->sprite->x;
  y = sprite->sprite->y;
  if (energyCount != -1) {
    if (++energyCount > kEnergyFrames) energyCount = -1;
    for (hgeParticleSystem* p : {energyParticles.get(), energySCParticles.get()}) {
      p->MoveTo(x - 16, y - 16, false);
      p->Update(kFrameTime);
      if (energyCount == kEnergyStopFrame) p->Stop(false);
    }
  }
  sprite->update();
  sprite->sprite->setHotSpotCenter();
  nameBox->Update(kFrameTime);
  if (magicCircleOn) {
    magicCircleSprite->setPos(x, y);
    magicCircleSprite->update();
  }
  if (const xBossAttack* attack = currentAttack()) {
    // An attack of life 0 shows an empty bar.
    float width = attack->life == 0 ? 0.0f : life * kLifeBarWidth / static_cast<float>(attack->life);
    lifeBar->SetTextureRect(0, 0, width, 3);
  }
  // Counts the pause between hit sounds down to 0, where hit may sound again.
  if (hitSoundCount > 0) --hitSoundCount;
}

// Runs every update after end until the death frames have passed. It then calls "onBossDie".
void xBoss::updateDying() {
  ++dyingCount;
  float x = sprite->sprite->x, y = sprite->sprite->y;
  sprite->update();
  nameBox->Update(kFrameTime);
  magicCircleSprite->update();
  dieParticles->MoveTo(x - 16, y - 16, false);
  dieParticles->Update(kFrameTime);
  // Scripts may set any number of frames, a negative one after the end too.
  if (dyingCount <= base::mulSaturated(dieFrames, 5)) return;
  dying = false;
  dyingCount = 0;
  dieParticles->Stop(false);
  std::uint32_t made = generation;
  xScriptManager::getInstance()->callCurrFunc("onBossDie");
  // A boss made by "onBossDie" stays.
  if (generation == made) reset();
}

// The title and critical effects advance here, once per render call, not in update. The magic
// circle is drawn under the boss, and the particles and rings over it.
void xBoss::render() {
  if (attackThread != script::kNoThread) {
    vm* group = xScriptManager::getInstance()->getScriptGroup(scriptGroup);
    if (group && group->hasRenderFunc(attackThread)) callAttack("render");
  }
  if (sprite) {
    float x = sprite->sprite->x, y = sprite->sprite->y;
    if (magicCircleOn) {
      magicCircleSprite->setPos(x, y);
      magicCircleSprite->render();
    }
    sprite->render();
    if (energyCount != -1) {
      energyParticles->Render();
      energySCParticles->Render();
    }
    if (circleCount != -1) {
      circleSprite->render();
      redCircleSprite->render();
    }
  }
  if (titleFrames != -1 && titleSprite) {
    ++titleCount;
    titleSprite->update();
    titleSprite->render();
    // A title of 60 frames fades in over frames 1 to 60, fades out from frame 60, and stops
    // drawing after frame 120.
    if (titleCount == titleFrames) titleSprite->fade(static_cast<std::uint32_t>(titleFrames), 0, false, false);
    if (titleCount > base::mulSaturated(titleFrames, 2)) {
      titleFrames = -1;
      titleCount = 0;
    }
  }
  // critical stays true until a later non-critical hit clears it. criticalCount is reset on each
  // critical hit.
  if (critical) {
    if (++criticalCount == kCriticalStopFrame) criticalParticles->Stop(false);
    criticalParticles->Update(kFrameTime);
    criticalParticles->Render();
  }
  if (dying) dieParticles->Render();
}

// Shown only while an attack script is loaded during a fight.
void xBoss::renderOverlay() {
  if (attackThread == script::kNoThread || !active) return;
  lifeBar->SetColor(kWhite);
  // Vertices 0 and 3 are the quad's left corners, so a spell card's bar runs from red on the left
  // to white on the right.
  if (spellCard) {
    lifeBar->SetColor(0xFFFF0000, 0);
    lifeBar->SetColor(0xFFFF0000, 3);
  }
  lifeBar->Render(kLifeBarX, kLifeBarY);
  nameBox->Render();
}

// Picks the right or left animation from the horizontal direction and keeps the current one for a
// vertical move. update goes back to idle after frames updates.
void xBoss::moveTo(int frames, float x, float y) {
  if (!sprite) return;
  float from = sprite->sprite->x;
  sprite->moveTo(static_cast<std::uint32_t>(std::max(frames, 0)), x, y);
  moveFrames = frames;
  moveCount = 0;
  if (x > from) sprite->playAnim(kRightAnim, 30, true);
  if (x < from) sprite->playAnim(kLeftAnim, 30, true);
}

// Cells lie in a column from (x, y), and the duration is frames * 5. It needs a sprite, so it only
// works after create.
void xBoss::addAnim(std::int32_t id, float x, float y, float w, float h, int frames) {
  if (!sprite) return;
  frames = std::min(frames, stg::kMaxAnimCells);
  sprite->addAnim(id, static_cast<std::uint32_t>(frames) * 5);
  for (int i = 0; i < frames; ++i) sprite->addAnimFrame(id, x, y + static_cast<float>(i) * h, w, h);
}

void xBoss::setMovementRect(float x1, float y1, float w1, float h1, int frames1, float x2, float y2, float w2,
                            float h2, int frames2) {
  addAnim(kRightAnim, x1, y1, w1, h1, frames1);
  addAnim(kLeftAnim, x2, y2, w2, h2, frames2);
}

// Storing dieFrames makes end play this animation, with a duration of dieFrames * 5, instead of
// fading.
void xBoss::setDieAnim(float x, float y, float w, float h, int frames) {
  if (!sprite) return;
  frames = std::min(frames, stg::kMaxAnimCells);
  sprite->addAnim(kDieAnim, static_cast<std::uint32_t>(frames) * 10);
  for (int i = 0; i < frames; ++i) sprite->addAnimFrame(kDieAnim, x, y + static_cast<float>(i) * h, w, h);
  dieFrames = frames;
}

// loop > 0 repeats the animation. loop 0 plays it once and returns to idle after duration frames.
// A negative loop plays it once and schedules no return.
void xBoss::playAnim(std::int32_t id, int duration, int loop) {
  if (!sprite) return;
  sprite->playAnim(id, static_cast<std::uint32_t>(duration), loop > 0);
  if (loop == 0) {
    moveFrames = duration;
    moveCount = 0;
  }
}

void xBoss::setPos(float x, float y) {
  if (!sprite) return;
  // Cancels a running timed move, which would otherwise keep placing the sprite.
  sprite->moveTween.reset();
  sprite->setPos(x, y);
}

// The colour is kept so that enableMagicCircle can apply it to a new image. clearState sets it
// back to white.
void xBoss::setMagicCircleColor(float r, float g, float b, float a) {
  magicCircleColor = {r, g, b, a};
  magicCircleSprite->setColor(magicCircleColor.GetHWColor());
}

// Works like a spell-card startRings but with the white ring's scale time given. A negative frames
// value becomes 0.
void xBoss::playEnergyAnim(int frames) {
  if (!sprite) return;
  energyCount = 0;
  circleCount = 0;
  fireEnergy(-16, -16);
  float x = sprite->sprite->x, y = sprite->sprite->y;
  circleSprite->setScale(0, 0);
  circleSprite->setPos(x, y);
  circleSprite->setColor(kWhite);
  circleSprite->scaleTo(static_cast<std::uint32_t>(std::max(frames, 0)), 3, 3);
  redCircleSprite->setScale(0, 0);
  redCircleSprite->setPos(x, y);
  redCircleSprite->scaleTo(30, 3, 3);
  redCircleSprite->setColor(kWhite);
  redCircleSprite->fade(60, 0, false, false);
}

// The title is always placed at (175, 100). render fades it in over frames, then out over the same
// number of frames.
void xBoss::displayTitle(const std::string& imageFile, int frames) {
  titleSprite = std::make_unique<xSprite>(imageFile);
  titleSprite->setPos(175, 100);
  titleSprite->fade(static_cast<std::uint32_t>(std::max(frames, 0)), 1.0f, true, false);
  titleFrames = frames;
  titleCount = 0;
}

void xBoss::enableMagicCircle(const std::string& imageFile, bool on) {
  magicCircleOn = on;
  // A new sprite on each call, so any speed set by setMagicCircleRotation falls back to the
  // default turn.
  magicCircleSprite = turningSprite(imageFile, kMagicCircleTurn);
  magicCircleSprite->setColor(magicCircleColor.GetHWColor());
}

void xBoss::setMagicCircleRotation(float speed) {
  magicCircleSprite->rotationSpeed = speed;
  magicCircleSprite->rotationMode = xSprite::kRotateForever;
}

void xBoss::setNameboxColor(float r, float g, float b, float a) {
  DWORD colour = GetHWColorFromFloats(r, g, b, a);
  nameBox->setGradient(colour, colour);
}
