#pragma once

#include <string>
#include <vector>

namespace platform {

// What one share hands over: a link, a subject, a title, a text and files.
struct ShareRequest {
  std::string link;
  std::string subject;
  std::string title;
  std::string text;
  std::vector<std::string> files;
};

// What the desktop did with a share, so the application can say so.
struct ShareOutcome {
  // The text (and the link) went to the clipboard.
  bool copiedText = false;
  // Where the files were saved, in the request's order; a file that could not be saved is left out.
  std::vector<std::string> savedFiles;
  // The folder they were saved in.
  std::string folder;
};

// The share sheet. A phone would show its own; the simulated phones only
// record each share. The desktop has no sheet, so a share puts the text with
// its link on the clipboard (through SDL, once a window is open; a headless or
// driven run keeps it for the driver) and saves the files into the user's
// pictures folder, under the application's name. Every share is recorded.
class ShareSheet {
 public:
  // Whether the desktop's clipboard is reached; set once the window is open.
  static void SetDesktopClipboard(bool enabled);

  static ShareOutcome Share(const ShareRequest& request);

  // Every share of this run, in order, and the last text the desktop put on the clipboard.
  static const std::vector<ShareRequest>& Shared();
  static const std::string& ClipboardText();
  static void Reset();

  // The user's pictures folder: xdg-user-dir's answer (its configuration, else
  // $XDG_PICTURES_DIR), else ~/Pictures.
  static std::string PicturesFolder();
  // Where shared files go: the pictures folder's "Orvessa".
  static std::string SaveFolder();
  // The clipboard's text for a request: the text, then the link on a line of its own.
  static std::string ClipboardTextOf(const ShareRequest& request);
};

}  // namespace platform
