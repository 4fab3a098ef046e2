// music_test.cpp -- the volume law, PlayMusic keeping a piece, and the 66-frame fade.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>

#include "frame/music.h"
#include "platform/sound.h"
#include "support/ogg_fixture.h"

namespace {

// Music names are kept in 32 bytes, so the pieces are named relative to a temp folder.
struct MusicTest : testing::Test {
    TempDir dir;
    char previous[PATH_MAX] = {};
    std::string title = "title.ogg", stage = "stage.ogg";
    void SetUp() override {
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        WriteBytes(title, EncodeTone({44100, 1, 500, 330.0, 0.3}));
        WriteBytes(stage, EncodeTone({44100, 1, 500, 440.0, 0.3}));
    }
    // The music state is global, so it is stopped before the next test. The old folder is restored
    // while the fixture, and with it dir, still exists.
    void TearDown() override {
        StopMusic();
        ASSERT_EQ(chdir(previous), 0);
    }
};

}  // namespace

// The figures fit 10000 * (1 - (1 - level)^4) with the fraction cut off: 0.25 gives 1 - 0.3164 =
// 0.6836, so 6835 rather than 6836.
TEST(SoundLevel, FollowsTheQuarticLaw) {
    const struct {
        float level;
        int volume;
    } cases[] = {{1.0f, 10000}, {0.5f, 9375}, {0.25f, 6835}, {0.0f, 0}, {0.6f, 9744}, {0.75f, 9960}};
    for (const auto& c : cases) EXPECT_EQ(VolumeForLevel(c.level), c.volume) << "level " << c.level;
}

TEST_F(MusicTest, AskingForThePlayingPieceKeepsIt) {
    PlayMusic(title.c_str());
    SoundHandle piece = music.piece;
    ASSERT_NE(piece, nullptr);
    EXPECT_TRUE(IsSoundPlaying(piece));
    // 5000 is a marker: a restart would put the volume back to 10000, as the switch to the other
    // piece does below.
    SetSoundVolume(piece, 5000);
    PlayMusic(title.c_str());
    EXPECT_EQ(music.piece, piece);               // not reloaded
    EXPECT_EQ(GetSoundVolume(piece), 5000);      // at its present volume
    PlayMusic(stage.c_str());
    EXPECT_NE(music.piece, nullptr);
    EXPECT_EQ(GetSoundVolume(music.piece), 10000);
    EXPECT_STREQ(music.name, stage.c_str());
}

TEST_F(MusicTest, FadeLastsSixtySixFramesAndFallsFastestAtTheEnd) {
    PlayMusic(title.c_str());
    FadeOutMusic();
    EXPECT_EQ(music.state, MusicState::Fading);
    // The name is cleared as soon as the fade starts, so the fading title no longer counts as the
    // piece being played.
    EXPECT_STREQ(music.name, "");
    std::vector<int> volumes;
    for (int frame = 1; frame <= 65; ++frame) {
        AdvanceMusicFader();
        volumes.push_back(GetSoundVolume(music.piece));
        if (frame == 20) FadeOutMusic();  // a second request does not restart the fade
    }
    // Index 32 is the 33rd step, so the level is 33/66 = 0.5, for which the quartic law gives
    // 9375.
    EXPECT_EQ(volumes[32], 9375);  // half way, count 33
    for (size_t i = 1; i < volumes.size(); ++i) EXPECT_LE(volumes[i], volumes[i - 1]);
    EXPECT_EQ(music.state, MusicState::Fading);
    AdvanceMusicFader();
    EXPECT_EQ(music.state, MusicState::None);
    EXPECT_EQ(music.piece, nullptr);
}

TEST_F(MusicTest, AskingForTheFadingPieceRestartsItAtFullVolume) {
    PlayMusic(title.c_str());
    FadeOutMusic();
    // Forty of the 66 steps leave the piece still fading below full volume, so 10000 afterwards
    // can only come from the new request.
    for (int i = 0; i < 40; ++i) AdvanceMusicFader();
    PlayMusic(title.c_str());
    EXPECT_EQ(music.state, MusicState::Playing);
    EXPECT_EQ(GetSoundVolume(music.piece), 10000);
}

TEST_F(MusicTest, MissingPieceStillCountsAsPlaying) {
    std::string missing = "none.ogg";
    PlayMusic(missing.c_str());
    EXPECT_EQ(music.state, MusicState::Playing);
    EXPECT_EQ(music.piece, nullptr);
    PlayMusic(missing.c_str());  // asked again: nothing happens
    EXPECT_EQ(music.state, MusicState::Playing);
    // With no piece loaded the state goes straight to None, without waiting for AdvanceMusicFader.
    FadeOutMusic();  // nothing to fade
    EXPECT_EQ(music.state, MusicState::None);
}
