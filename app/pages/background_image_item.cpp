/*
 * Runs one tile of the background picker from setup to choice. Init looks for the full picture on
 * disk and, when it is absent, downloads and unpacks its archive; both ways meet in LoadPreview,
 * which shows the small picture and only then gives the button its action. A tile that cannot get
 * its full picture hides itself. A choice goes to the background holder, the user settings and a
 * shared event, and the event makes each subscribed tile update its mark. The selection is kept as
 * the address with the full picture's extension, or as an empty string for the default.
 */
#include "app/pages/background_image_item.h"

#include <exception>

#include "app/net/action_log_events.h"
#include "app/pages/background_holder.h"
#include "app/pages/background_image_loading_service.h"
#include "app/prefs/prefs_service.h"
#include "app/state/app_user_settings_manager.h"
#include "app/ui/load_bar.h"
#include "app/ui/panel_frame.h"
#include "app/ui/screen_parts.h"
#include "app/ui/theme.h"
#include "engine/core/awaitables.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "engine/files/zip_extractor.h"

namespace app {
namespace {

using Service = BackgroundImageLoadingService;

// These are appended to an address that has no extension. For one ending in "lake", lake.zip is
// fetched and lake.jpg and lake-preview.jpg are then read from the pictures folder.
constexpr const char* FullExtension = ".jpg";
constexpr const char* PreviewExtension = "-preview.jpg";
constexpr const char* ArchiveExtension = ".zip";
// A registry preview appears this long after the panel opens, so the panel's fade starts smoothly.
constexpr double PreviewDelay = 0.5;

// Without a settings manager the result is empty, which matches no registry picture.
std::string StoredSelection() {
  auto* user = AppUserSettingsManager::Instance;
  return user ? user->data.settings.selectedPictureUrl : std::string();
}

void StoreSelection(const std::string& selection) {
  if (auto* user = AppUserSettingsManager::Instance) user->data.settings.selectedPictureUrl = selection;
}

}  // namespace

void BackgroundImageItem::Start() {
  // The stored selection is applied first because the event only reports choices made later.
  ShowSelection(StoredSelection());
  Subscribe(PrefsService::onSelectedPictureUrlChanged,
            [this](const std::string& selection) { ShowSelection(selection); });
}

// The mark's own active flag is the record of the selection; no separate field has to be kept in
// step with it.
bool BackgroundImageItem::IsSelected() const { return selectedImage && selectedImage->ActiveSelf(); }

void BackgroundImageItem::ShowSelection(const std::string& selection) {
  if (!selectedImage) return;
  // The extension is added because ChoosePicture stores the selection that way. The default item
  // stays unmarked even when the selection is empty.
  selectedImage->SetActive(!isDefault && !currentUrl.empty() && selection == currentUrl + FullExtension);
}

void BackgroundImageItem::InitDefault(const std::optional<Sprite>& DefaultSprite) {
  isDefault = true;
  currentUrl.clear();
  if (PreviewImage) {
    PreviewImage->source = DefaultSprite ? DefaultSprite->source : std::string();
    PreviewImage->gameObject()->SetActive(DefaultSprite.has_value());
  }
  // Without a built-in picture the default is the drawn sky, which the preview draws too.
  if (DefaultSky) DefaultSky->SetActive(!DefaultSprite);
  if (Preloader) Preloader->SetActive(false);
  if (ItemButton) {
    // Old listeners go first, so setting the item up again does not make one tap run the choice
    // twice.
    ItemButton->RemoveAllListeners();
    ItemButton->AddListener([this] { ChooseDefault(); });
  }
  // Nothing has to be fetched for the default, so it can be chosen at once.
  loadState = State::Ready;
}

void BackgroundImageItem::Init(const Picture& picture) {
  isDefault = false;
  currentUrl = picture.url;
  if (DefaultSky) DefaultSky->SetActive(false);
  std::string fullPath;
  try {
    // This throws when the last part of the address holds a backslash or a control character; such
    // an item is hidden before any request is made.
    fullPath = Service::GetPathDestinationByUrl(currentUrl + FullExtension, Service::PicturesFolder);
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
    Fail();
    return;
  }
  // The full picture stands for the whole archive: once it is on disk, nothing is downloaded
  // again.
  if (engine::FileExists(fullPath)) {
    LoadPreview();
    return;
  }
  loadState = State::Downloading;
  StartRoutine(DownloadArchive());
}

engine::Routine BackgroundImageItem::DownloadArchive() {
  co_await engine::NextFrame();
  const std::string address = currentUrl + ArchiveExtension;
  std::string archive;
  try {
    archive = Service::GetPathDestinationByUrl(address, Service::PicturesFolder);
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
    Fail();
    co_return;
  }
  downloadRequest = engine::HttpRequest::Get(address);
  // The client writes to a temporary name and renames it into place only when the body came
  // whole with a success status, so a broken download never passes for an archive.
  downloadRequest->DownloadToFile(archive, false);
  engine::HttpClient::Instance().Send(downloadRequest);
  co_await engine::NextFrame();
  bool logged = false;
  // This early look catches only a connection that has failed by now. The flag keeps the check
  // after completion from logging the same failure a second time.
  if (downloadRequest->Outcome() == engine::HttpOutcome::ConnectionError) {
    engine::Log::Warning("Download error  : <color=red>" + downloadRequest->ErrorText() + "</color>");
    logged = true;
    co_await engine::NextFrame();
  }
  co_await engine::AwaitCompletion(downloadRequest->Done());

  const long status = downloadRequest->Status();
  // The status is checked as well as the outcome, so a 404 with an error page as its body counts
  // as a failed download.
  if (downloadRequest->Outcome() != engine::HttpOutcome::Success || status < 200 || status > 299) {
    if (!logged) engine::Log::Warning("Download error  : <color=red>" + downloadRequest->ErrorText() + "</color>");
    engine::RemoveFile(archive);
    Fail();
    co_return;
  }
  // Another preview of the same picture (in a second open panel) may have unpacked it first.
  if (engine::FileExists(archive)) {
    const std::string folder = Service::GetPicturesPathDestination(Service::PicturesFolder);
    // A failed unpacking does not end the routine. The archive is removed either way, and the
    // check for the full picture decides what happens next.
    try {
      engine::CreateDirectories(folder);
      engine::ExtractZip(archive, folder);
      engine::Log::Info("<color=green>Zip file was successfully unpacked to</color> <color=yellow>" + folder +
                        "</color> ");
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("Cannot unpack the picture archive ") + archive + ": " + e.what());
    }
    engine::RemoveFile(archive);
  }
  // The file on disk decides, not the unpacking: a picture unpacked by another item counts, while
  // an archive that lacks this name fails.
  if (!engine::FileExists(Service::GetPathDestinationByUrl(currentUrl + FullExtension, Service::PicturesFolder))) {
    Fail();
    co_return;
  }
  LoadPreview();
}

// The item is switched off rather than destroyed. The panel's layout skips it, but BuildGrid still
// counts it, so a failed picture does not by itself cause the grid to be rebuilt.
void BackgroundImageItem::Fail() {
  loadState = State::Hidden;
  if (Preloader) Preloader->SetActive(false);
  gameObject()->SetActive(false);
}

void BackgroundImageItem::LoadPreview() {
  // Set here too, because Init comes straight to this method when the picture is already on disk.
  loadState = State::Downloading;
  StartRoutine(Service::LoadLocalBgImage(
      currentUrl, PreviewExtension,
      [this](const Sprite& picture, const std::string&, const std::string&) {
        if (PreviewImage) {
          PreviewImage->source = picture.source;
          PreviewImage->gameObject()->SetActive(true);
        }
        if (Preloader) Preloader->SetActive(false);
        if (ItemButton) {
          // The choice is attached only once the preview is in place, so a tap on a newly made
          // item does nothing before that.
          ItemButton->RemoveAllListeners();
          ItemButton->AddListener([this] { ChoosePicture(); });
        }
        loadState = State::Ready;
      },
      PreviewDelay));
}

void BackgroundImageItem::ChoosePicture() {
  // The full picture is read anew for each choice. Storing and announcing happen in the callback,
  // so a file that cannot be read leaves the previous background and selection as they were.
  StartRoutine(Service::LoadLocalBgImage(
      currentUrl, FullExtension,
      [](const Sprite& picture, const std::string& url, const std::string& extension) {
        if (auto* holder = BackgroundHolder::Current) holder->ShowPicture(picture);
        // Stored before the event, so a listener that looks at the settings already finds the new
        // selection.
        StoreSelection(url + extension);
        PrefsService::onSelectedPictureUrlChanged.Invoke(url + extension);
      },
      0));
  // Sent for the tap itself, whether or not the picture can then be read.
  if (auto* log = ActionLogEvents::instance) log->SendAction(ActionType::Change_bg_image, "", "", "");
}

// The default clears the selection as well, so it is still the default after a restart.
void BackgroundImageItem::ChooseDefault() {
  if (auto* holder = BackgroundHolder::Current) holder->ShowDefaultPicture();
  StoreSelection("");
  PrefsService::SelectedPictureUrl.Erase();
  // An empty selection equals no picture's address, so each listening item drops its mark.
  PrefsService::onSelectedPictureUrlChanged.Invoke("");
}

engine::ObjectTemplate BackgroundImageItem::Template() {
  return engine::ObjectTemplate([] {
    auto root = engine::GameObject::Create("ImageItem");
    // A provisional box 96 wide and 200 high; the panel's LateUpdate replaces it with the grid
    // cell once the scroll view has a width.
    root->rect = engine::RectTransform{{0, 1}, {0, 1}, {0, 1}, {0, -200}, {96, 0}};
    auto* frame = root->AddComponent<engine::Image>();
    frame->color = ScreenParts::Opaque(theme::SurfaceRaised);
    frame->cornerRadius = 12;
    auto* item = root->AddComponent<BackgroundImageItem>();
    item->ItemButton = root->AddComponent<engine::Button>();

    // The default's stand-in: the sky of the screens, its bands and a few stars.
    auto* sky = PanelFrame::AddImage(root.get(), "DefaultSky", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {4, 4}, {-4, -4}},
                                     theme::SkyBottom, 9);
    // Decoration gives up raycasts so that it does not take taps meant for the button on the root.
    sky->raycastTarget = false;
    for (int i = 0; i < 4; ++i) {
      engine::Color band = theme::SkyTop;
      band.a = 0.3f;
      // Each band runs from its start up to the top, so the bands overlap and the tint deepens
      // upward. They start at 0, 0.25, 0.5 and 0.75: the lowest quarter gets one layer at 0.3, the
      // highest four, together about 1 - 0.7^4 = 0.76.
      const float from = 0.25f * static_cast<float>(i);
      PanelFrame::AddImage(sky->gameObject(), "Band" + std::to_string(i), {{0, from}, {1, 1}, {0.5f, 0.5f}, {}, {}},
                           band, 9)
          ->raycastTarget = false;
    }
    // Offsets from the preview's centre.
    constexpr engine::Vec2 Stars[] = {{-32, 84}, {30, 104}, {4, 46}, {38, 20}, {-24, -6}, {20, -40}, {-36, 60}};
    for (const auto at : Stars) {
      PanelFrame::AddShape(sky->gameObject(), "Star", {3, 3}, at, theme::TextPrimary, 1.5f);
    }
    item->DefaultSky = sky->gameObject();
    sky->gameObject()->SetActive(false);

    // The inset of 4 on each side leaves the root's own image visible as a border. The picture
    // stays hidden until InitDefault or LoadPreview supplies one.
    item->PreviewImage = PanelFrame::AddImage(root.get(), "PreviewImage",
                                              {{0, 0}, {1, 1}, {0.5f, 0.5f}, {4, 4}, {-4, -4}}, {1, 1, 1, 1}, 0);
    item->PreviewImage->raycastTarget = false;
    item->PreviewImage->gameObject()->SetActive(false);
    item->Preloader = LoadBar::AddSpinner(root.get(), "Preloader", 34, theme::SurfaceRaised);

    // The mark: a gold frame round the preview and a tick in its corner.
    auto* mark = root->AddChild("selectedImage");
    mark->rect = engine::RectTransform::Stretch();
    constexpr float Edge = 4;
    // Top, bottom, left and right strips, each stretched along its side and growing 4 inward, so
    // the middle of the preview stays uncovered at any cell size.
    const engine::RectTransform edges[] = {{{0, 1}, {1, 1}, {0.5f, 1}, {0, -Edge}, {0, 0}},
                                           {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, Edge}},
                                           {{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {Edge, 0}},
                                           {{1, 0}, {1, 1}, {1, 0.5f}, {-Edge, 0}, {0, 0}}};
    for (const auto& edge : edges) PanelFrame::AddImage(mark, "Edge", edge, theme::Accent, 0)->raycastTarget = false;
    auto* badge =
        PanelFrame::AddImage(mark, "Badge", {{1, 1}, {1, 1}, {1, 1}, {-30, -30}, {-6, -6}}, theme::Accent, 12);
    badge->raycastTarget = false;
    auto* tick = PanelFrame::AddText(badge->gameObject(), "Tick", "\u2713", engine::RectTransform::Stretch(),
                                     theme::CaptionSize, theme::TextOnAccent);
    tick->raycastTarget = false;
    item->selectedImage = mark;
    // Off in the template; ShowSelection turns it on for the matching picture when the item
    // starts.
    mark->SetActive(false);
    return root;
  });
}

}  // namespace app
