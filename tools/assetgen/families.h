// families.h -- one entry point per family of resource files; each writes its files through the Workshop.
#pragma once
#include <string>

#include "text.h"
#include "workshop.h"

// Game sheets: "game/chara.png" (sprites.h), "game/status.png", "game/text.png".
void MakeGameSprites(Workshop& shop);
void MakeStatusSheet(Workshop& shop);
void MakeTextSheet(Workshop& shop);

// Stage backgrounds: the still "backs.png", the row-scroll "backa.png" … "backh.png",
// the bands "backi.png", "back0.png" and "back1.png".
void MakeStillBackground(Workshop& shop);
void MakeRowBackgrounds(Workshop& shop);
void MakeBandBackgrounds(Workshop& shop);

// Front end.
void MakeTitleScreen(Workshop& shop);       // title/title.jpg, title/menu.png, title/titlehints.png and .txt
void MakePages(Workshop& shop);             // title/howto.jpg, title/purpose.jpg, title/pagehints.png and .txt
void MakePauseMenu(Workshop& shop);         // pause/pause.png
void MakeConfigScreen(Workshop& shop);      // config/back.jpg, config/config.png, config/confighints.png and .txt
void MakeMusicRoom(Workshop& shop);         // listen/back.jpg, listen/listen.png, listen/listen.txt
void MakeCreditsSheet(Workshop& shop);      // roll/roll.png
void MakeReplayIndicators(Workshop& shop);  // replay/replay.png, replay/demo.png, replay/replayhints.png and .txt
void MakeScoreSheet(Workshop& shop);        // score/score.png, score/scorehints.png and .txt
void MakeExportPanel(Workshop& shop);       // score/export.png, score/exporthints.png and .txt
void MakeBoardPanel(Workshop& shop);        // score/board.png, score/boardhints.png and .txt
void MakeLogoSplash(Workshop& shop);        // circle/circle.png
void MakeFrameRateGauge(Workshop& shop);    // fps/fps.png
void MakeSystemBackground(Workshop& shop);  // system/back.jpg
void MakeOptionsScreen(Workshop& shop);     // options/back.jpg, options/options.png, options/glyphs.png

// Sounds: the nine game sounds, the three system sounds and the logo jingle.
void MakeSoundEffects(Workshop& shop);
// One music piece from content/music/NAME.txt; "roll" also writes roll/roll.txt.
void MakeMusicPiece(Workshop& shop, const std::string& name);

// Desktop icons, outside data/res: hicolor/NxN/apps/org.zorvatto.Zorvatto.png under the
// shop's folder for N = 16, 32, 48, 64, 128, 256.
void MakeDesktopIcons(Workshop& shop);
void MakeWebIcons(Workshop& shop);

// The lettering of the replay browser's footer, which the export panel's hints share.
LabelStyle ScoreFooterStyle();
