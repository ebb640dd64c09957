// The background picture panel over the real main scene: previews downloaded
// from the stand-in server as archives or read from the pictures folder, the
// choice shown behind the screens and marked in every open preview, and the
// choice found again after a restart.
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/account/settings.h"
#include "app/content/data_service.h"
#include "app/listening/settings_properties_service.h"
#include "app/pages/background_image_item.h"
#include "app/pages/background_image_panel.h"
#include "app/prefs/prefs_service.h"
#include "app/scenes/main_scene.h"
#include "app/scenes/panels_wrapper.h"
#include "app/state/app_user_settings_manager.h"
#include "engine/audio/audio_system.h"
#include "engine/files/files.h"
#include "engine/render/bitmap.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "scene_test_fixture.h"
#include "suite_server.h"

namespace {

namespace fs = std::filesystem;
using app::BackgroundImageItem;
using app::BackgroundImagePanel;
using State = app::BackgroundImageItem::State;

// A small real picture (PNG bytes; the decoder goes by the content, not the name).
std::string SolidPictureBytes(std::uint32_t colour) {
  // One flat colour is enough, because the tests compare file names and states, not pixels. The
  // bitmap is written to a file and read back to get its encoded bytes.
  engine::Bitmap picture(6, 12);
  for (auto& p : picture.pixels) p = colour;
  // The process id keeps test processes that run side by side from overwriting each other's file.
  // Calls within one process share the name, which works because each call removes the file before
  // it returns.
  const fs::path path = fs::temp_directory_path() / ("orvessa-picture-" + std::to_string(getpid()) + ".png");
  picture.WritePng(path.string());
  std::string bytes = engine::ReadFile(path.string());
  fs::remove(path);
  return bytes;
}

// Packs name and body pairs into a zip and returns the archive's bytes. The archive is built as a
// temporary file, read back whole and then removed.
std::string MakePictureZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  const fs::path path = fs::temp_directory_path() / ("orvessa-pictures-" + std::to_string(getpid()) + ".zip");
  int error = 0;
  // The truncate flag makes libzip ignore a file already there under this name, so an archive
  // holds the given entries and no leftovers.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("zip_open failed");
  for (const auto& [name, body] : entries) {
    // The last argument, 0, leaves the buffer owned by the caller, and libzip reads it only when
    // the archive is closed. The strings in the entries must therefore stay alive and unchanged
    // until zip_close.
    zip_source_t* source = zip_source_buffer(archive, body.data(), body.size(), 0);
    // A successful add hands the source over to the archive. After a failed add it still belongs
    // to the caller, which is why only this branch frees it.
    if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(source);
      throw std::runtime_error("zip_file_add failed for " + name);
    }
  }
  // The entries are written to disk here, not when they are added, so the file can be read back
  // only after a successful close.
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
  std::string bytes = engine::ReadFile(path.string());
  fs::remove(path);
  return bytes;
}

// The archive of a picture as the content lays it out: the full picture and its preview.
std::string PictureArchive(const std::string& name) {
  // For "p1" the entries are "p1.jpg" and "p1-preview.jpg", the same names the tests later look
  // for in the pictures folder.
  return MakePictureZip(
      {{name + ".jpg", SolidPictureBytes(0xFF3050A0u)}, {name + "-preview.jpg", SolidPictureBytes(0xFFA05030u)}});
}

// The server is started once and shared by all tests of the suite, while the registry is a member,
// so every test begins with its own list of pictures. A test that wants other pictures calls
// SetPictures before StartMain.
class BackgroundPicturesTest : public apptest::SceneTestFixture {
 protected:
  static void SetUpTestSuite() {
    // "cut" is written as a proper archive, so its download can fail only through the fault set up
    // below. "gone" and "missing" get no file at all: the first answers with its fault's status,
    // the second is simply not found.
    for (const char* name : {"p1", "p2", "p3", "p4", "p5", "cut"}) {
      server_.Content().Write(std::string("pictures/") + name + ".zip", PictureArchive(name));
    }
    server_.Content().Write("pictures/broken.zip", "not an archive at all");
    server_.Start({"--fault", "cdn:/pictures/gone.zip=status:500", "--fault", "cdn:/pictures/cut.zip=drop:40"});
  }
  static void TearDownTestSuite() { server_.Stop(); }

  void SetUp() override {
    SceneTestFixture::SetUp();
    engine::AudioSystem::SetHeadless(true);
    // The global pointer leads to a member of this test object, so it has to be set for each test
    // and cleared again in TearDown.
    app::DataService::Instance = &registry;
    SetPictures({"p1", "p2", "p3", "p4", "p5"});
  }
  void TearDown() override {
    SceneTestFixture::TearDown();
    // Cleared after the base teardown, so the registry can still be found while that runs. Left
    // set, the pointer would outlive the registry it points to.
    app::DataService::Instance = nullptr;
  }

  // The address carries no extension. The server holds the same name with ".zip", and the stored
  // selection is this address with ".jpg" added, as in Url("p2") + ".jpg".
  static std::string Url(const std::string& name) { return server_->CdnUrl() + "/pictures/" + name; }
  void SetPictures(const std::vector<std::string>& names, const std::string& base = "") {
    std::vector<app::Picture> pictures;
    for (const auto& name : names) {
      app::Picture picture;
      // Ids count from 1 in list order: the size is read before the picture is added, so the first
      // gets 0 + 1 = 1.
      picture.id = static_cast<int>(pictures.size()) + 1;
      picture.url = base.empty() ? Url(name) : base + "/" + name;
      pictures.push_back(picture);
    }
    registry.set_pictures(std::move(pictures));
  }

  // The user record as the start scene leaves it, then the main scene.
  static void StartMain() {
    // The settings manager is created in a scene of its own and still used after the main scene
    // has replaced it: Selection reads it through its Instance. This load has to come first.
    Load(
        [](engine::Scene& scene) {
          scene.AddRoot(engine::GameObject::Create("AppUserSettingsManager"))
              ->AddComponent<app::AppUserSettingsManager>();
        },
        "Start");
    Load(app::BuildMainScene, "Main");
    Frames(2);
  }
  // What the next run finds: the store reopened, the scenes built again.
  void RestartApplication() {
    // The engine is reset before the store is reopened, and the scenes come last. The registry is
    // left alone, so the same pictures are on offer afterwards. Pointers to panels or items taken
    // before this call must not be used after it.
    engine::Engine::Instance().Reset();
    Restart();
    StartMain();
  }

  // Adds a new panel on each call, so a test can hold several open at once. It needs StartMain
  // first, because the overlay layer comes from the main scene's panels wrapper.
  static BackgroundImagePanel* OpenPanel() {
    auto* panels = app::PanelsWrapper::Instance;
    auto* object = BackgroundImagePanel::Template().Instantiate(panels->OverlayLayer());
    auto* panel = object->GetComponent<BackgroundImagePanel>();
    panel->Show();
    return panel;
  }
  static std::vector<BackgroundImageItem*> Items(const BackgroundImagePanel& panel) {
    std::vector<BackgroundImageItem*> items;
    for (const auto& child : panel.ItemsContainer->Children()) {
      // A destroyed child can still be listed in the container, so it is passed over here and the
      // result holds live items in display order.
      if (!child->IsDestroyed()) items.push_back(child->GetComponent<BackgroundImageItem>());
    }
    return items;
  }
  // Finds an item by the last part of its picture's address, "ImageItem-p2" for "p2", or by
  // "default" for the first one. The result is null for a picture the panel left out, which the
  // first test relies on for "p5".
  static BackgroundImageItem* Item(const BackgroundImagePanel& panel, const std::string& name) {
    auto* object = panel.ItemsContainer->FindChild("ImageItem-" + name);
    return object ? object->GetComponent<BackgroundImageItem>() : nullptr;
  }

  // Frames until the condition holds; real time guards a hang.
  static bool RunUntil(const std::function<bool()>& condition, int guardSeconds = 15) {
    engine::Engine::Instance().networkWaitMs = 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(guardSeconds);
    // The condition is tested before the deadline and before any frame. One that already holds
    // runs no frame at all, and the caller sees the state of the very first frame on which it
    // became true.
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Frames(1);
    }
    return true;
  }
  // Hidden counts as settled because a failed item ends there. Waiting on this alone does not tell
  // success from failure, so the tests check the state afterwards where it matters. An empty list
  // is settled at once.
  static bool AllSettled(const std::vector<BackgroundImageItem*>& items) {
    for (auto* item : items) {
      if (item->state() != State::Ready && item->state() != State::Hidden) return false;
    }
    return true;
  }

  static engine::GameObject* Landscape() { return engine::SceneManager::Find("Canvas/Landscape"); }
  // Reads the record in memory, not the stored one. A choice outlives a restart only once
  // SaveProperties has run.
  static std::string Selection() { return app::AppUserSettingsManager::Instance->data.settings.selectedPictureUrl; }
  std::string PicturesFolder() const { return folder + "/pictures"; }
  std::vector<std::string> PictureFiles() const {
    std::vector<std::string> names;
    // Iterating over a folder that does not exist would throw, so a run that never created it
    // reports no files.
    if (!fs::exists(PicturesFolder())) return names;
    for (const auto& entry : fs::directory_iterator(PicturesFolder()))
      names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }

  static inline apptest::SuiteServer server_;
  app::DataService registry;
};

TEST_F(BackgroundPicturesTest, FivePicturesShowTheDefaultAndTheFirstFourDownloadedAsArchives) {
  StartMain();
  auto* panel = OpenPanel();
  const auto items = Items(*panel);
  // Five items from five pictures: the default takes one place and the last picture gives up its
  // own, so p1 to p4 follow at indexes 1 to 4.
  ASSERT_EQ(items.size(), 5u);
  EXPECT_TRUE(items[0]->currentUrl.empty()) << "the default comes first";
  EXPECT_EQ(items[0]->state(), State::Ready);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(items[i]->currentUrl, Url("p" + std::to_string(i)));
  EXPECT_EQ(Item(*panel, "p5"), nullptr) << "the last picture is left out";

  ASSERT_TRUE(RunUntil([&] { return AllSettled(items); }));
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i]->state(), State::Ready);
    // The item shows the small preview file; the full picture beside it is used behind the screens
    // once it is chosen.
    EXPECT_EQ(items[i]->PreviewImage->source, PicturesFolder() + "/p" + std::to_string(i) + "-preview.jpg");
    EXPECT_FALSE(items[i]->Preloader->ActiveSelf());
  }
  // Four archives with two files each make eight names. '-' sorts before '.', so "p1-preview.jpg"
  // comes ahead of "p1.jpg".
  EXPECT_EQ(PictureFiles(), (std::vector<std::string>{"p1-preview.jpg", "p1.jpg", "p2-preview.jpg", "p2.jpg",
                                                      "p3-preview.jpg", "p3.jpg", "p4-preview.jpg", "p4.jpg"}))
      << "unpacked, the archives removed";

  // The settings page opens the same panel.
  app::PanelsWrapper::Instance->ShowSettingsPanel();
  Frames(1);
  auto* settings = app::PanelsWrapper::Instance->OverlayLayer()->GetComponentInChildren<app::Settings>();
  ASSERT_NE(settings, nullptr);
  ASSERT_TRUE(settings->changeImageButton->Click());
  Frames(1);
  std::vector<BackgroundImagePanel*> panels;
  app::PanelsWrapper::Instance->OverlayLayer()->GetComponentsInChildren(panels);
  // One panel was opened directly at the start of the test, the other by the settings button.
  EXPECT_EQ(panels.size(), 2u);
}

TEST_F(BackgroundPicturesTest, ACachedPictureShowsFromDiskHalfASecondAfterOpeningWithoutTheNetwork) {
  // Nothing listens at this address: any request would fail.
  SetPictures({"kept", "last"}, "http://127.0.0.1:1/pictures");
  // Both files are in place before the scene starts. "last" needs none: the panel leaves the final
  // picture out, and it is listed only so that "kept" is not the one dropped.
  engine::WriteFileAtomic(PicturesFolder() + "/kept.jpg", SolidPictureBytes(0xFF3050A0u));
  engine::WriteFileAtomic(PicturesFolder() + "/kept-preview.jpg", SolidPictureBytes(0xFFA05030u));
  StartMain();
  auto* panel = OpenPanel();
  auto* kept = Item(*panel, "kept");
  ASSERT_NE(kept, nullptr);
  // Just short of the half second, so the item must still be waiting even though its files are
  // already on disk.
  Seconds(0.45);
  EXPECT_NE(kept->state(), State::Ready) << "waits half a second";
  EXPECT_TRUE(kept->Preloader->ActiveSelf());
  ASSERT_TRUE(RunUntil([&] { return kept->state() == State::Ready; }));
  EXPECT_EQ(kept->PreviewImage->source, PicturesFolder() + "/kept-preview.jpg");
  EXPECT_EQ(kept->request(), nullptr) << "no request";
}

TEST_F(BackgroundPicturesTest, ChoosingMarksThePictureInEveryOpenPreviewAndFadesItInBehindTheScreens) {
  StartMain();
  auto* first = OpenPanel();
  auto* second = OpenPanel();
  ASSERT_TRUE(RunUntil([&] { return AllSettled(Items(*first)) && AllSettled(Items(*second)); }));
  const auto marked = [&](const std::string& name) {
    return std::vector<bool>{Item(*first, name)->IsSelected(), Item(*second, name)->IsSelected()};
  };
  const std::vector<bool> both{true, true}, neither{false, false};

  ASSERT_TRUE(Item(*first, "p2")->ItemButton->Click());
  ASSERT_TRUE(RunUntil([&] { return Selection() == Url("p2") + ".jpg"; }));
  EXPECT_EQ(marked("p2"), both);
  // Clicking shows the full picture, not the preview the item itself draws.
  EXPECT_EQ(Landscape()->GetComponent<engine::Image>()->source, PicturesFolder() + "/p2.jpg");
  EXPECT_TRUE(Landscape()->ActiveSelf());
  // RunUntil stops on the first frame that has the new selection, so the fade is still under way
  // here. The 0.6 seconds below let it finish.
  EXPECT_LT(Landscape()->GetComponent<engine::CanvasGroup>()->alpha, 1) << "fades in";
  Seconds(0.6);
  EXPECT_FLOAT_EQ(Landscape()->GetComponent<engine::CanvasGroup>()->alpha, 1);

  ASSERT_TRUE(Item(*second, "p3")->ItemButton->Click());
  ASSERT_TRUE(RunUntil([&] { return Selection() == Url("p3") + ".jpg"; }));
  EXPECT_EQ(marked("p3"), both);
  EXPECT_EQ(marked("p2"), neither) << "the previous choice loses its mark everywhere";

  // Set by hand so that there is something under the older key for the default to clear.
  app::PrefsService::SelectedPictureUrl.Set(Url("p1") + ".jpg");
  ASSERT_TRUE(Item(*first, "default")->ItemButton->Click());
  // Checked without running a frame: choosing the default downloads nothing and takes effect
  // within the click.
  EXPECT_EQ(Selection(), "") << "the default clears the selection";
  EXPECT_FALSE(app::PrefsService::SelectedPictureUrl.IsAvailable()) << "and the older key";
  EXPECT_EQ(marked("p3"), neither);
  EXPECT_EQ(marked("default"), neither) << "the default is never marked";
  EXPECT_FALSE(Landscape()->ActiveSelf()) << "the drawn sky is the default";

  // A preview opened later finds the stored choice.
  ASSERT_TRUE(Item(*first, "p4")->ItemButton->Click());
  ASSERT_TRUE(RunUntil([&] { return Selection() == Url("p4") + ".jpg"; }));
  auto* third = OpenPanel();
  Frames(1);
  EXPECT_TRUE(Item(*third, "p4")->IsSelected());
}

TEST_F(BackgroundPicturesTest, TheChoiceIsFoundAgainAfterARestartAndSoIsTheDefault) {
  StartMain();
  auto* panel = OpenPanel();
  ASSERT_TRUE(RunUntil([&] { return AllSettled(Items(*panel)); }));
  ASSERT_TRUE(Item(*panel, "p1")->ItemButton->Click());
  ASSERT_TRUE(RunUntil([&] { return Selection() == Url("p1") + ".jpg"; }));
  // Without this the choice would exist in memory only and be lost with the restart below.
  app::SettingsPropertiesService::SaveProperties();  // as the settings page does when it closes

  RestartApplication();
  ASSERT_TRUE(RunUntil([] { return Landscape()->ActiveSelf(); }));
  EXPECT_EQ(Landscape()->GetComponent<engine::Image>()->source, PicturesFolder() + "/p1.jpg");

  // The earlier panel went with the old scene, so the pointer is replaced before it is used again.
  panel = OpenPanel();
  Frames(1);
  EXPECT_TRUE(Item(*panel, "p1")->IsSelected());
  ASSERT_TRUE(Item(*panel, "default")->ItemButton->Click());
  app::SettingsPropertiesService::SaveProperties();

  RestartApplication();
  // Nothing is expected to happen, so there is no condition to wait for. A full second passes
  // instead, giving a wrongly restored picture time to appear.
  Seconds(1);
  EXPECT_FALSE(Landscape()->ActiveSelf()) << "the default stays";
  EXPECT_EQ(Selection(), "");
}

TEST_F(BackgroundPicturesTest, AFailedDownloadCachesNothingAndTakesTheItemAway) {
  struct Case {
    const char* name;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"gone", "an error status"},
      {"cut", "the body cut short"},
      {"broken", "not an archive"},
      {"missing", "not found"},
  };
  std::vector<std::string> names;
  for (const auto& c : cases) names.push_back(c.name);
  // Takes the final place, which the panel leaves out, so that all four failing pictures get an
  // item.
  names.push_back("last");
  SetPictures(names);
  StartMain();
  auto* panel = OpenPanel();
  ASSERT_TRUE(RunUntil([&] { return AllSettled(Items(*panel)); }));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto* item = Item(*panel, c.name);
    EXPECT_EQ(item->state(), State::Hidden);
    EXPECT_FALSE(item->gameObject()->ActiveSelf());
  }
  EXPECT_EQ(PictureFiles(), std::vector<std::string>{}) << "no archive, no picture, no temporary file";

  // The next panel tries again.
  auto* again = OpenPanel();
  Frames(2);
  // A request on the new item shows that the earlier failure was not remembered.
  EXPECT_NE(Item(*again, "gone")->request(), nullptr);
}

}  // namespace
