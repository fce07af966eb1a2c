/*
 * Connects the root clip's project commands to the file dialogs and to saving and loading. The
 * numbered commands in RunProjectCommand first check with the user through AskSaveProject or
 * AskApply, then load through OpenChosen or save through SaveProjectFile. Saving writes a
 * temporary file and renames it over the target, and loading reports how far it got in a
 * LoadOutcome. RegisterProjectType stands apart: it writes the desktop association files for
 * ".tap".
 */
#include "model/project.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/file_names.h"
#include "app/global_settings.h"
#include "app/message_box.h"
#include "model/clip.h"
#include "platform/system.h"

namespace corvex {

namespace {
constexpr StringId kQuestion = 302;
constexpr StringId kSaveAsTitle = 27;

/// Asks for a path to save the project to and remembers it as the project's name and path.
bool AskSaveAsPath(Clip& root, std::string* path) {
  std::string chosen = root.MediaPath();
  // The dialog opens on the root's current media path; a cancelled dialog or an empty choice
  // returns false, and any chosen name is given the ".tap" extension.
  if (!AskFile(Text(kSaveAsTitle), "*.tap", chosen, true) || chosen.empty()) return false;
  *path = ForceExtension(chosen, ".tap");
  return true;
}

void RememberPath(Clip& root, const std::string& path) {
  root.SetName(FileNamePart(path));
  root.SetMediaPath(path);
}

/// Loads a project chosen by a command, with the wait cursor and "Done!" in the status line.
void OpenChosen(Clip& root, const std::string& path) {
  // Nothing happens for an empty path or a file that cannot be opened; the result of Load is not
  // looked at, so a damaged project still ends with the arrow cursor back.
  if (path.empty()) return;
  const std::string forced = ForceExtension(path, ".tap");
  std::FILE* f = std::fopen(forced.c_str(), "rb");
  if (!f) return;
  HostWindow* window = root.Window();
  if (window) window->SetCursor(CursorShape::kWait);
  root.Load(f);
  std::fclose(f);
  if (window) window->SetCursor(CursorShape::kArrow);
  if (PageFrame* frame = root.Frame()) frame->SetHelpTopic(220);
}
}  // namespace

Downloader& ProjectDownloader() {
  // A function-local static holding nullptr until the network layer stores a function here.
  static Downloader downloader = nullptr;
  return downloader;
}

bool SaveProjectFile(Clip& root, const std::string& path) {
  // The process id in the temporary name keeps two running instances that save the same project
  // from writing the same temporary file.
  const std::string tmp = path + ".saving-" + std::to_string(::getpid());
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = root.Save(f) != 0;
  // Each step is run even after an earlier one failed, so the file is always closed; any failure
  // leaves ok false.
  ok = std::fflush(f) == 0 && ok;
  ok = ::fsync(::fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  // The rename is what replaces the old file, so a failed write never touches it; the partial
  // temporary file is removed.
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

LoadOutcome LoadProjectFile(Clip& root, const std::string& path) {
  LoadOutcome outcome;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return outcome;
  outcome.opened = true;
  outcome.rebuilt = root.Load(f) != 0;
  // Bytes after the project mean the file is not what it claims to be.
  outcome.read_whole = !root.LoadReadFailed() && std::fgetc(f) == EOF;
  // A project followed by extra bytes is not counted as rebuilt even when every object was made.
  outcome.rebuilt = outcome.rebuilt && outcome.read_whole;
  std::fclose(f);
  return outcome;
}

bool AskSaveProject(Clip& root) {
  // Anything but a container with sub-clips has nothing worth saving, so no question is asked.
  if (!root.IsContainer() || root.SubClipCount() == 0) return true;
  const std::string path = root.MediaPath();
  const std::string text = Text(303) + "\n\n\"" + (path.empty() ? Text(197) : path) + "\"";
  const MessageAnswer a =
      AppDialogs().MessageBox(Text(kQuestion), text, MessageButtons::kYesNoCancel, MessageIcon::kQuestion);
  if (a == MessageAnswer::kCancel) return false;
  if (a == MessageAnswer::kNo) return true;
  // Yes saves to the known path; with no path, or when that save fails, the user is asked for a
  // new one, and cancelling that dialog abandons the command.
  if (!path.empty() && SaveProjectFile(root, path)) return true;
  std::string chosen;
  if (!AskSaveAsPath(root, &chosen)) return false;
  RememberPath(root, chosen);
  return SaveProjectFile(root, chosen);
}

namespace {
/// With pending changes: asks `question` and, on Yes, commits or drops them; false when declined.
bool AskAboutPending(Clip& root, StringId question, int (Clip::*settle)()) {
  if (!root.Pending()) return true;
  const MessageAnswer a =
      AppDialogs().MessageBox(Text(kQuestion), Text(question), MessageButtons::kYesNo, MessageIcon::kQuestion);
  // Both Yes and OK count as agreement; anything else abandons the command and leaves the changes
  // pending.
  if (a != MessageAnswer::kYes && a != MessageAnswer::kOk) return false;
  (root.*settle)();
  return true;
}
}  // namespace

bool AskApply(Clip& root) { return AskAboutPending(root, 691, &Clip::Apply); }

bool AskUndo(Clip& root) { return AskAboutPending(root, 692, &Clip::Undo); }

int RunProjectCommand(Clip& root, StringId command) {
  switch (command) {
    case 25:
    case 473: {
      // Without a window there is no dialog to ask through, so the command only asks for a redraw.
      // Abandoned commands return just kResultRedraw; only those that loaded a project add
      // kResultPageChanged.
      if (!root.Window() || !AskSaveProject(root)) return kResultRedraw;
      std::string path = command == 25 ? root.MediaPath()
                                       : ProgramFolder() + std::to_string(Settings().Language()) + "/samps/*.tap";
      if (!AskFile(Text(command), "*.tap", path, false)) return kResultRedraw;
      OpenChosen(root, path);
      return kResultPageChanged | kResultRedraw;
    }
    case 654: {
      if (!root.Window() || !AskSaveProject(root)) return kResultRedraw;
      auto address = AppDialogs().AskText(Text(654), Text(654), kMakerAddress);
      if (!address || address->empty()) return kResultRedraw;
      // The download lands in the temp folder under the last part of the address.
      const std::string local = TempFolder() + FileNamePart(*address);
      const Downloader download = ProjectDownloader();
      if (!download || !download(*address, local)) return kResultRedraw;
      OpenChosen(root, local);
      return kResultPageChanged | kResultRedraw;
    }
    case 26: {
      const std::string path = root.MediaPath();
      if (path.empty() || !AskApply(root)) return kResultRedraw;
      SaveProjectFile(root, path);
      return kResultRedraw;
    }
    case 27: {
      if (!AskApply(root)) return kResultRedraw;
      std::string path;
      if (!AskSaveAsPath(root, &path)) return kResultRedraw;
      RememberPath(root, path);
      SaveProjectFile(root, path);
      return kResultRedraw;
    }
    case 99:
      if (!AskSaveProject(root)) return kResultRedraw;
      // After Reset the root takes its video and audio formats from its record, and Apply then
      // commits that state.
      root.Reset();
      root.SetVideoFormat(root.Record().video_format);
      root.SetAudioFormat(root.Record().audio_format);
      root.Apply();
      return kResultPageChanged | kResultRedraw;
    case 306: {
      // Unlike Open, this reloads the saved file without offering to save first.
      const std::string path = root.MediaPath();
      if (path.empty()) return kResultRedraw;
      OpenChosen(root, path);
      return kResultPageChanged | kResultRedraw;
    }
    // 0 tells the caller the command is not a project command.
    default: return 0;
  }
}

bool RegisterProjectType(const std::string& program) {
  const std::string data = DataFolder();
  const std::string mime_dir = data + "/mime/packages";
  const std::string app_dir = data + "/applications";
  if (!MakeFolders(mime_dir) || !MakeFolders(app_dir)) return false;
  const std::string mime =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"application/x-corvex-project\">\n"
      "    <comment>Corvex project</comment>\n"
      "    <glob pattern=\"*.tap\"/>\n"
      "  </mime-type>\n"
      "</mime-info>\n";
  const std::string desktop =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Corvex\n"
      "Comment=Media compositor\n"
      "Exec=\"" + program + "\" %f\n"
      "MimeType=application/x-corvex-project;\n"
      "Categories=AudioVideo;Video;\n"
      "Terminal=false\n";
  bool ok = true;
  for (const auto& [path, text] : {std::pair{mime_dir + "/corvex-project.xml", mime},
                                   std::pair{app_dir + "/corvex.desktop", desktop}}) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream old;
    old << in.rdbuf();
    // A stream that failed to open yields false here, so a missing file is always written; an
    // identical one is left alone. ok turns false when any write fails.
    if (in && old.str() == text) continue;  // already registered: no write at every start
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    ok = ok && static_cast<bool>(out);
  }
  return ok;
}

}  // namespace corvex
