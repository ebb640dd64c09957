/*
 * Drives the music screens against a local server and tracks already on disk: the player with its
 * seek bar and default button, the panel for choosing a track, the list page, the main page teaser
 * and the cached pictures. A test builds a scene with the shared audio objects, adds the screen it
 * needs and then advances frames until a state is reached. The screens reach playback through one
 * manager and one sounds controller, so tests read position and playing state there. The chosen
 * track is kept in the preferences and is separate from the one a player happens to play. Pictures
 * come from the server, whose request log shows whether a cache was used.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../support/closed_port.h"
#include "../support/wav_file.h"
#include "app/audio/music_manager.h"
#include "app/audio/sounds_controller.h"
#include "app/pages/main_page_music.h"
#include "app/pages/music_icon.h"
#include "app/pages/music_item.h"
#include "app/pages/music_list.h"
#include "app/pages/music_listening_panel.h"
#include "app/pages/music_page.h"
#include "app/pages/music_panel.h"
#include "app/pages/pulse_rings.h"
#include "app/pages/remote_image.h"
#include "app/prefs/prefs_service.h"
#include "app/ui/main_loadings_manager.h"
#include "app/ui/page_panels_wrapper.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "engine/render/bitmap.h"
#include "engine/ui/canvas_group.h"
#include "engine/util/json_record.h"
#include "screen_test_fixture.h"
#include "suite_server.h"

namespace {

namespace fs = std::filesystem;
using app::MusicListeningPanel;
using app::PrefsService;

// Every bit of noise makes the picture's file far longer than the cut the faulty route makes.
std::string CoverBytes(std::uint32_t seed) {
  // Fills the picture from a simple generator whose unsigned overflow is well defined, so the same
  // seed gives the same pixels and the bytes can be compared later. The top byte of each pixel is
  // full, and the rest takes the upper 24 bits of the seed.
  engine::Bitmap bitmap(48, 48);
  for (auto& pixel : bitmap.pixels) {
    seed = seed * 1103515245u + 12345u;
    pixel = 0xFF000000u | (seed >> 8);
  }
  // Per process: the suite's tests run side by side in processes of their own.
  const auto file = fs::temp_directory_path() /
                    ("orvessa-music-picture-" + std::to_string(getpid()) + "-" + std::to_string(seed) + ".png");
  // The encoder writes to a path, so the bytes take a detour through a temporary file. By now the
  // seed has been changed by the loop, so the number in the file's name is the final one and not
  // the argument.
  bitmap.WritePng(file.string());
  std::string bytes = engine::ReadFile(file.string());
  fs::remove(file);
  return bytes;
}

template <class T>
std::vector<T*> AllOfType(const engine::GameObject& root) {
  // Inactive objects are included, so hidden items come back too and callers have to filter them
  // out where visibility matters.
  std::vector<T*> found;
  root.GetComponentsInChildren(found, true);
  return found;
}

std::string ToneWav(double seconds) {
  // A low rate keeps the minute-long tracks small: 60 s come to 480000 samples.
  constexpr int Rate = 8000;
  const auto count = static_cast<std::uint32_t>(seconds * Rate);
  return testsupport::WavBytes(testsupport::Tone(count, Rate, 330, 6000), Rate);
}

TEST(MusicListeningPanelTime, ShowsMinutesAndSecondsOfTheTimeWithoutItsHours) {
  struct Case {
    float seconds;
    const char* shown;
  };
  // Fractions are cut off, so 59.9 shows 59 seconds. Whole hours are dropped: 3725 s is 1 h, 2 min
  // and 5 s and shows "02:05", and exactly one hour shows zero again. A negative time is shown as
  // zero.
  for (const Case& c : {Case{0, "00:00"}, Case{59.9f, "00:59"}, Case{60, "01:00"}, Case{3599, "59:59"},
                        Case{3600, "00:00"}, Case{3725, "02:05"}, Case{-3, "00:00"}}) {
    EXPECT_EQ(MusicListeningPanel::FormatTime(c.seconds), c.shown) << c.seconds;
  }
}

// Sets up three tracks in three states: two whose sound is on the device and one that can't be
// fetched. Their pictures are separate and come from the server. Each test builds its own scene
// with Build.
class MusicPagesTest : public apptest::ScreenTest {
 protected:
  using Music = app::Music;

  static void SetUpTestSuite() {
    engine::AudioSystem::SetHeadless(true);
    server_.Content().Write("assets/music/dawn.png", CoverBytes(1));
    server_.Content().Write("assets/music/dusk.png", CoverBytes(2));
    server_.Content().Write("assets/music/broken.png", CoverBytes(3));
    server_.Content().Write("assets/music/cut.png", CoverBytes(4));
    // Two routes fail in different ways: broken.png is answered with status 500, and cut.png
    // starts well but its connection is dropped on the way. Both must end without a cached file.
    server_.Start(
        {"--fault", "cdn:/assets/music/broken.png=status:500", "--fault", "cdn:/assets/music/cut.png=drop:200"});
  }
  static void TearDownTestSuite() { server_.Stop(); }

  void SetUp() override {
    ScreenTest::SetUp();
    engine::Engine::Instance().networkWaitMs = 2;
    // Tracks already on the device play without the network; the third is nowhere to be had.
    tracks = {Track(1, "Dawn", "melody", "dawn"), Track(2, "Dusk", "nature", "dusk"),
              Track(3, "Tide", "melody", "tide")};
    tracks[2].url = closed.Url("/assets/music/tide.wav");
    // Files are found by the last part of the track's address, so these names have to match the
    // ones passed to Track. A minute of sound leaves room to seek without reaching the end.
    engine::WriteFileAtomic(folder + "/music/dawn.wav", ToneWav(60));
    engine::WriteFileAtomic(folder + "/music/dusk.wav", ToneWav(60));
    registry.set_music(tracks);
  }

  Music Track(int id, const std::string& name, const std::string& type, const std::string& file) const {
    Music music;
    music.id = id;
    music.name = name;
    music.type = type;
    music.category = "meditation";
    // The sound's address leads nowhere, so a track plays only if its file is already in the music
    // folder. The picture's address is on the suite's server and can be downloaded.
    music.url = "http://127.0.0.1:1/assets/music/" + file + ".wav";
    music.image = Url("/assets/music/" + file + ".png");
    return music;
  }

  // The main scene's audio and the page area, with whatever the test adds to the canvas.
  engine::GameObject& Build(const std::function<void(engine::GameObject& canvas)>& more = {}) {
    // The audio objects and the page area exist before the test's own part runs, so screens added
    // there can find them. An empty function would throw when called, hence the check before it.
    return Load([this, more](engine::GameObject& canvas) {
      auto* overlays = canvas.AddChild("Overlays");
      canvas.AddChild("Loadings")->AddComponent<app::MainLoadingsManager>()->panelsParent = overlays;
      sounds = canvas.AddChild("Sounds")->AddComponent<app::SoundsController>();
      manager = canvas.AddChild("Music")->AddComponent<app::MusicManager>();
      area = canvas.AddChild("PagePanelsWrapper");
      area->rect = engine::RectTransform::Stretch();
      area->AddComponent<app::PagePanelsWrapper>();
      if (more) more(canvas);
    });
  }

  MusicListeningPanel* OpenPlayer(const Music& music) {
    // Each call makes another player in the page area and leaves earlier ones open. It is shown
    // first and given its track after that.
    auto* panel = MusicListeningPanel::Template().Instantiate<MusicListeningPanel>(area);
    panel->Show();
    panel->InitPanel(music);
    return panel;
  }

  static std::string Url(const std::string& path) { return server_->CdnUrl() + path; }
  std::string CachedPicture(const std::string& name) const { return folder + "/musicImage/" + name; }
  // Reads the server's log anew on each call, one JSON record per line, and adds one for each
  // matching path. The count covers the server's whole life and not just the time since the last
  // call.
  static int RequestsFor(const std::string& path) {
    int count = 0;
    for (const auto& line : server_->RequestLogLines()) count += engine::Json::parse(line)["path"] == path;
    return count;
  }
  static bool RunUntil(const std::function<bool()>& condition, int guardSeconds = 15) {
    // The guard uses real time, because downloads and sound take real time however fast the frames
    // run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(guardSeconds);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Frames(1);
    }
    return true;
  }
  float Position() const { return sounds->GetBackgroundMusicCurrentTime(); }
  bool Playing() const { return sounds->IsBackgroundPlaying(); }
  // The part needs a CanvasGroup on its own object; without one this reads through null.
  static float Opacity(const engine::Component* part) {
    return part->gameObject()->GetComponent<engine::CanvasGroup>()->alpha;
  }

  static inline apptest::SuiteServer server_;
  testsupport::ClosedPort closed;
  std::vector<Music> tracks;
  app::SoundsController* sounds = nullptr;
  app::MusicManager* manager = nullptr;
  engine::GameObject* area = nullptr;
};

TEST_F(MusicPagesTest, ThePlayerWaitsForItsTrackThenPlaysPausesAndStopsTheMusicWhenClosed) {
  Build();
  auto* player = OpenPlayer(tracks[1]);
  EXPECT_EQ(player->Title->text, "Dusk");
  // The button is locked while the track is being prepared and opens once it plays, so there is no
  // moment in which a pause has nothing to act on.
  EXPECT_FALSE(player->PlayButton->button->interactable) << "nothing to pause before the track plays";
  ASSERT_TRUE(RunUntil([&] { return Playing(); }));
  Frames(1);
  EXPECT_TRUE(player->PlayButton->button->interactable);
  EXPECT_TRUE(player->PlayButton->active) << "shown as playing";
  EXPECT_FALSE(player->LoadingBar->ActiveSelf());
  EXPECT_TRUE(player->Impulse->IsPlaying());
  EXPECT_EQ(player->TotalTimeText->text, "01:00");
  EXPECT_FALSE(PrefsService::GetSelectedMusicUrl()) << "playing a track does not choose it";

  ASSERT_TRUE(player->PlayButton->button->Click());
  // Pausing takes effect within the click. Playing again may need some frames, so that is waited
  // for below.
  EXPECT_FALSE(Playing());
  EXPECT_FALSE(player->Impulse->IsPlaying());
  ASSERT_TRUE(player->PlayButton->button->Click());
  ASSERT_TRUE(RunUntil([&] { return Playing(); })) << "plays again";

  // The counter is read first and compared by difference, so its earlier value doesn't matter. It
  // rises inside HidePanel, before the closing has finished.
  const int exits = PrefsService::CategoryExitCount.Get();
  player->HidePanel();
  EXPECT_EQ(PrefsService::CategoryExitCount.Get(), exits + 1) << "closing counts as a listening's exit";
  // The closing takes some time, and the player is removed from the page area at its end.
  RunFor(1);
  EXPECT_TRUE(area->Children().empty());
  EXPECT_FALSE(Playing()) << "the player's end stops the music";
}

TEST_F(MusicPagesTest, TheSeekBarSeeksASecondBeforeWhereItRestsAndAMoveWithinTheDelayCancelsTheSeek) {
  Build();
  auto* player = OpenPlayer(tracks[0]);
  ASSERT_TRUE(RunUntil([&] { return Playing(); }));
  Frames(1);
  ASSERT_FLOAT_EQ(player->Seeker->maxValue, 60) << "the bar spans the track";

  // Released at 30 s: the track moves 0.4 s later, to 29 s.
  player->Seeker->SetValue(30);
  // Stops 0.05 s before the delay ends. The next step of 0.1 s crosses it, so the two checks
  // enclose the moment of the seek.
  RunFor(MusicListeningPanel::SeekDelay - 0.05);
  EXPECT_LT(Position(), 2) << "no seek while the finger may still move";
  EXPECT_FLOAT_EQ(player->Seeker->value(), 30) << "the bar stays where it was left";
  RunFor(0.1);
  // The seek goes to one second before the bar's place, 30 - 1 = 29. The tolerance allows for the
  // sound playing on in real time.
  EXPECT_NEAR(Position(), 29, 0.3);
  EXPECT_FALSE(player->IsSeekPending());

  // Moved again within 0.4 s: only the second place counts.
  player->Seeker->SetValue(50);
  RunFor(0.2);
  player->Seeker->SetValue(10);
  // Counted from the first move, this is 0.5 s: the seek to 49 would have come at 0.4 s, but the
  // second move at 0.2 s started the delay again. The new seek falls at 0.6 s, and the check after
  // it at 0.65 s finds 10 - 1 = 9.
  RunFor(0.3);
  EXPECT_NEAR(Position(), 29, 0.5) << "the first seek was cancelled";
  RunFor(0.15);
  EXPECT_NEAR(Position(), 9, 0.3);
  Frames(1);
  EXPECT_EQ(player->CurrentTimeText->text, "00:09");

  // Near the start the seek stops at the beginning.
  player->Seeker->SetValue(0.5f);
  // One second before 0.5 would be negative, so the target is held at zero.
  RunFor(0.5);
  EXPECT_LT(Position(), 0.3);
}

TEST_F(MusicPagesTest, TheDefaultButtonIsOffForTheCurrentDefaultAtOnceAndInALaterPlayer) {
  Build();
  // Nothing is stored as selected, so the default comes from the registry's order.
  auto* first = OpenPlayer(tracks[0]);
  EXPECT_FALSE(first->DefaultMelodyButton->interactable) << "the registry's first track is the default";
  auto* second = OpenPlayer(tracks[1]);
  EXPECT_TRUE(second->DefaultMelodyButton->interactable);
  EXPECT_FLOAT_EQ(Opacity(second->DefaultMelodyButton), 1);

  ASSERT_TRUE(second->DefaultMelodyButton->Click());
  EXPECT_FALSE(second->DefaultMelodyButton->interactable) << "disabled at once";
  // The button is dimmed as well as locked, and both happen in the click, without a frame in
  // between.
  EXPECT_FLOAT_EQ(Opacity(second->DefaultMelodyButton), MusicListeningPanel::DefaultDisabledAlpha);
  EXPECT_EQ(PrefsService::GetSelectedMusicUrl(), tracks[1].url);

  // New players work out the state from the stored choice as they open, so the two tracks have
  // changed places.
  EXPECT_FALSE(OpenPlayer(tracks[1])->DefaultMelodyButton->interactable) << "a later player of the same track";
  EXPECT_TRUE(OpenPlayer(tracks[0])->DefaultMelodyButton->interactable) << "the old default is not one any more";
}

TEST_F(MusicPagesTest, TheMusicPanelMarksTheChosenTrackAndPlaysWhileOpen) {
  // The choice is stored before the panel is built, because the panel marks its icons from it.
  PrefsService::SetSelectedMusicUrl(tracks[0].url);
  app::MusicPanel* panel = nullptr;
  Build([&](engine::GameObject& canvas) { panel = app::MusicPanel::Template().Instantiate<app::MusicPanel>(&canvas); });
  panel->Show();
  Frames(2);
  const auto icons = AllOfType<app::MusicIcon>(*panel->parent);
  ASSERT_EQ(icons.size(), 3u);
  // Reads the colours anew on each call, so the same helper serves before and after the tap.
  const auto colours = [&] {
    std::vector<engine::Color> shown;
    for (auto* icon : icons) shown.push_back(icon->IconImage->color);
    return shown;
  };
  const auto& i = *icons[0];
  // The three tracks cover the three states in order: Dawn is selected, Dusk has its file, and
  // Tide has none. The expected colours are taken from the icon's own fields, so a change of
  // palette doesn't break the test.
  EXPECT_EQ(colours(), (std::vector{i.selected, i.exist, i.empty})) << "chosen, on the device, to be downloaded";
  EXPECT_EQ(icons[0]->MelodyText->text, "Dawn");
  EXPECT_TRUE(icons[0]->Icons[0]->ActiveSelf()) << "a melody";
  EXPECT_TRUE(icons[1]->Icons[1]->ActiveSelf()) << "another kind";
  ASSERT_TRUE(RunUntil([&] { return Playing(); })) << "the chosen track plays while the panel is open";

  ASSERT_TRUE(icons[1]->button->Click());
  // The old choice falls back to the colour of a track on the device, not to the one for a missing
  // track, because its file is still there.
  EXPECT_EQ(colours(), (std::vector{i.exist, i.selected, i.empty}));
  EXPECT_EQ(PrefsService::GetSelectedMusicUrl(), tracks[1].url) << "the tapped track becomes the choice";

  panel->HidePanel();
  RunFor(1);
  EXPECT_FALSE(Playing()) << "closing the panel stops it";
}

TEST_F(MusicPagesTest, OfflineTheMusicPanelShowsOnlyTheTracksOnTheDevice) {
  registry.SetOfflineMode();
  // Rain has no file and is put first on purpose: hiding the first icon is what would leave an
  // empty column at the start. The registry is given the changed list before the panel is built.
  tracks.insert(tracks.begin(), Track(4, "Rain", "nature", "rain"));
  registry.set_music(tracks);
  app::MusicPanel* panel = nullptr;
  Build([&](engine::GameObject& canvas) { panel = app::MusicPanel::Template().Instantiate<app::MusicPanel>(&canvas); });
  panel->Show();
  Frames(3);
  std::vector<std::string> shown;
  std::vector<float> columns;
  for (auto* icon : AllOfType<app::MusicIcon>(*panel->parent)) {
    // Hidden icons still exist and are found by the search, so the ones that are switched off are
    // left out here.
    if (!icon->gameObject()->ActiveSelf()) continue;
    shown.push_back(icon->currentMusic.name);
    columns.push_back(icon->gameObject()->rect->AnchoredPosition().x);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Dawn", "Dusk"}));
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_LT(columns[0], columns[1]);
  EXPECT_LT(columns[0], app::MusicIcon::Width) << "the hidden first track leaves no gap";
}

TEST_F(MusicPagesTest, APictureIsDownloadedOnceAndShownFromItsCacheAfterwards) {
  std::vector<app::RemoteImage*> images;
  Build([&](engine::GameObject& canvas) {
    for (const char* name : {"First", "Second"}) {
      auto* object = canvas.AddChild(name);
      auto* picture = object->AddChild("Picture")->AddComponent<engine::Image>();
      // The picture starts hidden, so its becoming active shows that loading has finished.
      picture->gameObject()->SetActive(false);
      auto* image = object->AddComponent<app::RemoteImage>();
      image->image = picture;
      image->loading = object->AddChild("Loading");
      images.push_back(image);
    }
  });
  int successes = 0;
  // One counter serves both images. A picture taken from the cache has to report success just like
  // a downloaded one, so the total is two.
  for (auto* image : images) image->OnLoadingSuccess = [&] { ++successes; };
  const std::string url = Url("/assets/music/dawn.png");
  const auto shown = [](const app::RemoteImage* image) { return image->image->gameObject()->ActiveSelf(); };

  images[0]->SetImage(url);
  ASSERT_TRUE(RunUntil([&] { return shown(images[0]); }));
  // The picture is shown from the cached file's path, even the first time, right after its
  // download.
  EXPECT_EQ(images[0]->image->source, CachedPicture("dawn.png"));
  EXPECT_EQ(engine::ReadFile(CachedPicture("dawn.png")), CoverBytes(1));
  EXPECT_FALSE(images[0]->loading->ActiveSelf());

  images[1]->SetImage(url);
  ASSERT_TRUE(RunUntil([&] { return shown(images[1]); }));
  EXPECT_EQ(RequestsFor("/assets/music/dawn.png"), 1) << "the second showing comes from the cache";
  EXPECT_EQ(successes, 2);
}

TEST_F(MusicPagesTest, AFailedPictureDownloadCachesNothingSoTheNextShowingTriesAgain) {
  app::RemoteImage* image = nullptr;
  Build([&](engine::GameObject& canvas) {
    auto* picture = canvas.AddChild("Picture")->AddComponent<engine::Image>();
    picture->gameObject()->SetActive(false);
    image = canvas.AddComponent<app::RemoteImage>();
    image->image = picture;
  });
  int errors = 0;
  image->OnLoadingError = [&] { ++errors; };

  // Without a connection: the error callback, and the busy indicator stays.
  image->loading = image->gameObject()->AddChild("Loading");
  engine::Engine::Instance().networkWaitMs = 100;  // the refusal lands within the first frame
  image->SetImage(closed.Url("/assets/music/away.png"));
  RunFor(0.5);
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(image->loading->ActiveSelf());
  EXPECT_TRUE(engine::Log::Contains("<color=red>Loading data error</color> : "));
  engine::Engine::Instance().networkWaitMs = 2;

  // An error answer, or a body cut short: no file, not even under a temporary name.
  for (const char* name : {"broken.png", "cut.png"}) {
    const std::string path = std::string("/assets/music/") + name;
    // Two tries per picture: a failure that had left a file behind would be served from the cache
    // the second time, and the request count would stay at one.
    for (int attempt = 1; attempt <= 2; ++attempt) {
      image->SetImage(Url(path));
      // Both conditions are needed. The request is logged before the answer has been dealt with,
      // and the number of running routines alone doesn't tell whether this attempt has reached the
      // server.
      ASSERT_TRUE(RunUntil([&] { return RequestsFor(path) == attempt && image->RunningRoutines() == 0; })) << name;
      EXPECT_FALSE(image->image->gameObject()->ActiveSelf()) << name;
    }
    EXPECT_EQ(RequestsFor(path), 2) << name << ": nothing cached, so asked again";
  }
  // The folder need not exist after failures alone. That is asked first, because is_empty throws
  // on a missing path.
  EXPECT_TRUE(!fs::exists(folder + "/musicImage") || fs::is_empty(folder + "/musicImage"));
}

TEST_F(MusicPagesTest, TheMusicPageListsEveryTrackAfterItsPauseAndATrackOpensItsPlayer) {
  app::MusicPage* page = nullptr;
  Build([&](engine::GameObject& canvas) { page = app::MusicPage::Template().Instantiate<app::MusicPage>(&canvas); });
  page->Show();
  auto* list = page->gameObject()->GetComponentInChildren<app::MusicList>(true);
  // Stops 0.1 s before the list is due. The step of 0.2 s further on then ends 0.1 s after it.
  RunFor(app::MusicList::BuildDelay - 0.1);
  EXPECT_TRUE(list->parent->Children().empty()) << "built only after the page's first two seconds";
  EXPECT_TRUE(list->loading->ActiveSelf());
  RunFor(0.2);
  ASSERT_TRUE(list->isInitialized);
  EXPECT_FALSE(list->loading->ActiveSelf());
  std::vector<std::string> titles;
  for (auto* item : AllOfType<app::MusicItem>(*list->parent)) titles.push_back(item->Title->text);
  EXPECT_EQ(titles, (std::vector<std::string>{"Dawn", "Dusk", "Tide"}));

  auto* first = AllOfType<app::MusicItem>(*list->parent).front();
  // No translations are set in this test, so the track's category is shown as it is.
  EXPECT_EQ(first->SubTitle->text, "meditation") << "the kind's key stands in for a missing translation";
  ASSERT_TRUE(RunUntil([&] { return first->remoteImage->image->gameObject()->ActiveSelf(); }));

  ASSERT_TRUE(first->button->Click());
  // The player opens in the shared page area and not inside the music page, so it is looked for
  // there.
  auto* player = area->GetComponentInChildren<MusicListeningPanel>(true);
  ASSERT_NE(player, nullptr) << "opened in the page area";
  EXPECT_EQ(player->currentMusic.url, tracks[0].url);
}

TEST_F(MusicPagesTest, TheMainPageTeaserShowsTheFirstTwoTracksAndLeavesAMissingOneEmpty) {
  for (const std::size_t count : {std::size_t{2}, std::size_t{1}}) {
    // The registry is set before each build, as the teaser reads its tracks when it is created.
    // The second round gives it a single track for its two places.
    registry.set_music(std::vector<Music>(tracks.begin(), tracks.begin() + static_cast<long>(count)));
    app::MainPageMusic* teaser = nullptr;
    Build([&](engine::GameObject& canvas) {
      teaser = app::MainPageMusic::Create(&canvas, engine::RectTransform::Stretch());
    });
    Frames(1);
    EXPECT_EQ(teaser->preview1->Title->text, "Dawn") << count;
    EXPECT_EQ(teaser->preview2->Title->text, count > 1 ? "Dusk" : "") << count;
    if (count == 1) {
      // Asking an item without a track for its player is allowed and returns null.
      EXPECT_EQ(teaser->preview2->OpenPlayer(), nullptr) << "an empty item opens nothing";
    }
  }
}

}  // namespace
