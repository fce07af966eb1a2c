/*
 * Carries out the root clip's project commands and the questions asked before them. Each case of
 * RunProjectCommand first asks whether to save the project or apply pending changes. It then asks
 * for a path or address and loads or saves the project file. Loading goes through OpenChosen and
 * OpenProject, which turn a load problem into message text via ProblemText and reset a partly read
 * project with StartEmptyProject. When a command is cancelled or declined, it still asks for a
 * redraw.
 */
#include "ui/project_commands.h"

#include <cstdio>

#include "app/file_names.h"
#include "app/global_settings.h"
#include "app/ids.h"
#include "app/message_box.h"
#include "model/clip.h"
#include "model/project_file.h"
#include "platform/file_io.h"
#include "platform/system.h"
#include "ui/internet_commands.h"

namespace corvex {

namespace {

/// Asks for a path to save the project to and remembers it as the project's name and path.
bool AskSaveAsPath(Clip& root, std::string* path) {
  // The file dialog starts at the project's current path; a cancelled or empty choice gives false
  // and leaves `path` untouched.
  std::string chosen = root.MediaPath();
  if (!AskFile(Text(kCmdSaveAs), "*.tap", chosen, true) || chosen.empty()) return false;
  *path = ForceExtension(chosen, ".tap");
  return true;
}

// Setting both keeps the name and the path in step, so a later Save or Revert uses the file just
// chosen.
void RememberPath(Clip& root, const std::string& path) {
  root.SetName(FileNamePart(path));
  root.SetMediaPath(path);
}

/// Loads a project chosen by a command, with the wait cursor and "Done!" in the status line.
void OpenChosen(Clip& root, const std::string& path) {
  // An empty path means no file was obtained, so nothing is loaded and the cursor is not touched.
  if (path.empty()) return;
  const std::string forced = ForceExtension(path, ".tap");
  HostWindow* window = root.Window();
  if (window) window->SetCursor(CursorShape::kWait);
  // The arrow comes back whether or not the load succeeded; "Done!" is shown only when the project
  // was read whole.
  const bool whole = OpenProject(root, forced);
  if (window) window->SetCursor(CursorShape::kArrow);
  if (PageFrame* frame = root.Frame(); frame && whole) frame->SetHelpTopic(kTextDone);
}
}  // namespace

// A linear scan over the table; any problem not listed, kNone included, gives 0.
StringId ProblemText(LoadProblem problem) {
  struct Row {
    LoadProblem problem;
    StringId text;
  };
  static constexpr Row kTexts[] = {
      {LoadProblem::kCannotOpen, kTextCannotOpenProject},
      {LoadProblem::kNotAProject, kTextNotAProject},
      {LoadProblem::kTooDeep, kTextProjectTooDeep},
      {LoadProblem::kTooManyClips, kTextProjectTooManyClips},
      {LoadProblem::kTooManyEffects, kTextProjectTooManyEffects},
      {LoadProblem::kDamaged, kTextProjectDamaged},
  };
  for (const Row& row : kTexts) {
    if (row.problem == problem) return row.text;
  }
  return 0;
}

void StartEmptyProject(Clip& root) {
  // The formats are read from Record() after Reset, and Apply runs last.
  root.Reset();
  root.SetVideoFormat(root.Record().video_format);
  root.SetAudioFormat(root.Record().audio_format);
  root.Apply();
}

bool OpenProject(Clip& root, const std::string& path) {
  const LoadOutcome outcome = LoadProjectFile(root, path);
  const LoadProblem problem = ProblemOf(outcome);
  if (problem == LoadProblem::kNone) return true;
  std::string text = Text(ProblemText(problem));
  // For example, a reason "bad header" gives the problem text, then " (bad header)", a blank line
  // and the quoted path.
  if (!outcome.reason.empty()) text += " (" + outcome.reason + ")";
  AppDialogs().MessageBox(Text(kTextError), text + "\n\n\"" + path + "\"", MessageButtons::kOk, MessageIcon::kError);
  // A file that was not read leaves the project as it was; of one read in part, what was read is dropped:
  // half a project is worse than none.
  if (problem != LoadProblem::kCannotOpen && problem != LoadProblem::kNotAProject) StartEmptyProject(root);
  return false;
}

bool OpenCommandLineProjectSayingWhy(Element* root, const std::string& path) {
  auto* clip = dynamic_cast<Clip*>(root);
  // A path of four characters or fewer is rejected, so ".tap" alone fails while "a.tap" passes.
  if (!clip || path.size() <= 4 || !HasExtensionNoCase(path, ".tap")) return false;
  return OpenProject(*clip, path);
}

bool AskSaveProject(Clip& root) {
  // A root that is not a container, or has no sub-clips, has nothing worth saving, so the command
  // goes ahead without asking.
  if (!root.IsContainer() || root.SubClipCount() == 0) return true;
  const std::string path = root.MediaPath();
  const std::string text = Text(kTextSaveCurrentProject) + "\n\n\"" + (path.empty() ? Text(kTextUnknown) : path) + "\"";
  const MessageAnswer a =
      AppDialogs().MessageBox(Text(kTextQuestion), text, MessageButtons::kYesNoCancel, MessageIcon::kQuestion);
  if (a == MessageAnswer::kCancel) return false;
  if (a == MessageAnswer::kNo) return true;
  // When the known path is missing or saving to it fails, the user is asked for a new path;
  // cancelling that abandons the command.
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
      AppDialogs().MessageBox(Text(kTextQuestion), Text(question), MessageButtons::kYesNo, MessageIcon::kQuestion);
  // OK counts as Yes; any other answer declines.
  if (a != MessageAnswer::kYes && a != MessageAnswer::kOk) return false;
  (root.*settle)();
  return true;
}
}  // namespace

bool AskApply(Clip& root) {
  return AskAboutPending(root, kTextApplyChanges, &Clip::Apply);
}

bool AskUndo(Clip& root) {
  return AskAboutPending(root, kTextUndoChanges, &Clip::Undo);
}

int RunProjectCommand(Clip& root, StringId command) {
  switch (command) {
    case kCmdOpenProject:
    case kCmdExampleProject: {
      // Without a window no dialogs can be shown, so the command only redraws.
      if (!root.Window() || !AskSaveProject(root)) return kResultRedraw;
      std::string path = command == kCmdOpenProject
                             ? root.MediaPath()
                             : ProgramFolder() + std::to_string(Settings().Language()) + "/samps/*.tap";
      if (!AskFile(Text(command), "*.tap", path, false)) return kResultRedraw;
      OpenChosen(root, path);
      return kResultPageChanged | kResultRedraw;
    }
    case kCmdOpenProjectUrl: {
      if (!root.Window() || !AskSaveProject(root)) return kResultRedraw;
      auto address = AppDialogs().AskText(Text(kCmdOpenProjectUrl), Text(kCmdOpenProjectUrl), kMakerAddress);
      if (!address || address->empty()) return kResultRedraw;
      std::string local;
      // Any fetch result but kDone abandons the command; on success `local` holds the downloaded
      // file's path.
      if (FetchShowingWait(root.Window(), *address, &local) != FetchResult::kDone) return kResultRedraw;
      OpenChosen(root, local);
      return kResultPageChanged | kResultRedraw;
    }
    case kCmdSaveProject: {
      const std::string path = root.MediaPath();
      // Save needs a remembered path; an unnamed project does nothing here, unlike Save As.
      if (path.empty() || !AskApply(root)) return kResultRedraw;
      // The save's result is not checked; the command redraws either way.
      SaveProjectFile(root, path);
      return kResultRedraw;
    }
    case kCmdSaveAs: {
      if (!AskApply(root)) return kResultRedraw;
      std::string path;
      if (!AskSaveAsPath(root, &path)) return kResultRedraw;
      RememberPath(root, path);
      SaveProjectFile(root, path);
      return kResultRedraw;
    }
    case kCmdNewProject:
      if (!AskSaveProject(root)) return kResultRedraw;
      StartEmptyProject(root);
      return kResultPageChanged | kResultRedraw;
    case kCmdRevertToSaved: {
      const std::string path = root.MediaPath();
      // Revert reloads the remembered file without asking to save first; a project with no path
      // has nothing to revert to.
      if (path.empty()) return kResultRedraw;
      OpenChosen(root, path);
      return kResultPageChanged | kResultRedraw;
    }
    // 0 tells the caller that the command is not a project command.
    default: return 0;
  }
}

}  // namespace corvex
