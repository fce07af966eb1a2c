/*
 * ClipPage is the view of one clip. It turns menu commands into actions through a table that gives
 * each command the clips it applies to and the function that runs it. Only the root's page owns a
 * window, the help viewer and the list of shown clips, and it lays out and paints whichever clip
 * it shows. That clip is drawn as an ArrangementPage when it is a container or as a ClipDetailPage
 * when it is plain; both are created on first use. Mouse and key input is routed in a fixed
 * priority order. The result flags that come back pass through AfterResult, which posts previews
 * and repaints. The composite picture is cached so that a redraw during a make can reuse the last
 * frame.
 */
#include "ui/clip_page.h"

#include <algorithm>
#include <vector>

#include "app/global_settings.h"
#include "app/ids.h"
#include "app/message_box.h"
#include "app/time_math.h"
#include "effects/chain.h"
#include "media/import.h"
#include "media/picture_commands.h"
#include "model/envelope.h"
#include "platform/page_painter.h"
#include "platform/picture_file.h"
#include "platform/system.h"
#include "render/clip_state.h"
#include "render/preview_playback.h"
#include "ui/arrangement_painter.h"
#include "ui/clip_detail_painter.h"
#include "ui/grid_questions.h"
#include "ui/import_command.h"
#include "ui/internet_commands.h"
#include "ui/make_start.h"
#include "ui/preferences_dialog.h"
#include "ui/project_commands.h"

namespace corvex {

namespace {

/// Which clips a page command is for; on other clips it is not handled.
enum class CommandScope { kAnyClip, kContainer, kRoot };

/// One command of the clip page: its id, the clips it is for, and what it does (returns result flags).
struct PageCommand {
  StringId command;
  CommandScope scope;
  int (*run)(ClipPage& page, Clip& clip, StringId command);
};

int ProjectCommand(ClipPage&, Clip& clip, StringId command) {
  return RunProjectCommand(clip, command);
}
int ApplyCommand(ClipPage&, Clip& clip, StringId) {
  return clip.Apply();
}
int UndoCommand(ClipPage&, Clip& clip, StringId) {
  // Only an undo the user confirms asks for a redraw.
  return AskUndo(clip) ? kResultRedraw : 0;
}
int AutoAdjustCommand(ClipPage&, Clip& clip, StringId) {
  // The flag is set before the fit, so the fit runs with auto-adjust already on.
  clip.SetAutoAdjust(true);
  clip.FitToContents();
  return kResultRedraw;
}
int StepBackCommand(ClipPage&, Clip& clip, StringId) {
  return clip.MoveRootTime(TimeSum(0, 0, clip.Grid().StepLength()));
}
int StepForwardCommand(ClipPage&, Clip& clip, StringId) {
  return clip.MoveRootTime(clip.Grid().StepLength());
}
int MakeCommand(ClipPage&, Clip& clip, StringId command) {
  // The make always starts on the root; it is for audio only when the command is kCmdMakeAudio,
  // and otherwise for video.
  return StartMake(*clip.RootClip(), command == kCmdMakeAudio);
}

int StopCommand(ClipPage&, Clip& clip, StringId) {
  return StopWorkerCommand(*clip.RootClip());
}

int PlayCommand(ClipPage&, Clip& clip, StringId) {
  // Plays the root's preview and passes this clip along to the playback.
  StartPreviewPlayback(*clip.RootClip(), &clip);
  return kResultRedraw;
}

int MakeRangeCommand(ClipPage& page, Clip&, StringId command) {
  return page.AskMakeRange(command);
}
int FormatCommand(ClipPage& page, Clip&, StringId command) {
  return page.ChooseFormat(command);
}
int PictureCommand(ClipPage&, Clip& clip, StringId command) {
  return RunPictureCommand(clip, command);
}
int NewMediaClipCommand(ClipPage& page, Clip&, StringId) {
  return page.NewMediaClip();
}
// Imports `path` into the arrangement; a failure the user did not choose is explained in a message box.
int ImportAndSay(Clip& clip, const std::string& path) {
  std::string reason;
  const int flags = ImportClipInto(clip, path, &reason);
  // A message is shown only when nothing was imported and a reason came back. A reason that ends
  // with kNotLocated stays silent.
  if (flags == 0 && !reason.empty() && !reason.ends_with(kNotLocated)) {
    AppDialogs().MessageBox(Text(kTextError), reason, MessageButtons::kOk, MessageIcon::kError);
  }
  return flags;
}
int ImportCommand(ClipPage&, Clip& clip, StringId) {
  std::string path;
  if (!AskFile(Text(kTextImportVideoClipPicture), kImportPattern, path, false)) return 0;
  return ImportAndSay(clip, path);
}
int ImportUrlCommand(ClipPage&, Clip& clip, StringId) {
  const auto address = AppDialogs().AskText(Text(kCmdImportClipUrl), Text(kCmdImportClipUrl), kMakerAddress);
  if (!address) return 0;
  // A download blocks the window until it ends or times out.
  if (clip.Window()) clip.Window()->SetCursor(CursorShape::kWait);
  const int flags = ImportAndSay(clip, *address);
  if (clip.Window()) clip.Window()->SetCursor(CursorShape::kArrow);
  return flags;
}
/// "Email Support" and "ICQ Support", on an arrangement's page in the window. The messenger's answer is no
/// result-flag word (its 1 would read as "capture the mouse"), and neither changes the page.
int SupportCommand(ClipPage&, Clip& clip, StringId command) {
  // Without a window neither command runs, and 0 is returned.
  if (!clip.Window()) return 0;
  if (command == kCmdEmailSupport) return EmailSupport();
  MessengerSupport();
  return 0;
}
int ClipInfoCommand(ClipPage&, Clip& clip, StringId) {
  ShowClipInfo(clip);
  return kResultRedraw;
}
int AddEffectCommand(ClipPage&, Clip& clip, StringId command) {
  return AddEffect(clip, command == kCmdAddVideoEffect);
}
int MuteCommand(ClipPage&, Clip& clip, StringId command) {
  clip.ToggleMute(command == kCmdMuteVideo);
  return kResultChanged;
}
/// "Duplicate" and "Split at Current Time" act on the arrangement's current clip.
int CurrentClipCommand(ClipPage&, Clip& clip, StringId command) {
  Clip* current = clip.CurrentClip();
  // With no current clip in the arrangement there is nothing to duplicate or split.
  if (!current) return 0;
  return command == kCmdDuplicate ? clip.DuplicateClip(*current) : clip.SplitAtCurrentTime(*current);
}
/// "Delete": the selected clips leave the arrangement once the user confirms; the caller draws the page again
/// with the flags, as for every command.
int DeleteCommand(ClipPage&, Clip& clip, StringId) {
  return clip.DeleteSelection();
}
/// "Full View": the lanes fit the page and the strips span the container's whole length again; 0 when they
/// already did.
int FullViewCommand(ClipPage& page, Clip&, StringId) {
  ArrangementPage* arrangement = page.Arrangement();
  if (!arrangement) return 0;
  // Both calls always run, because the bitwise | does not short-circuit, so the result is 0 only
  // when neither the lanes nor the span changed.
  const int lanes = arrangement->FitLanes();
  return lanes | arrangement->FullView();
}
int ShapingEffectsCommand(ClipPage&, Clip& clip, StringId command) {
  return clip.WorkWithShapingEffects(command == kCmdWorkWithOpacities);
}
/// "Preferences": the dialog the program installed, on the top group; the page is drawn again after OK
/// because most preferences change what it shows.
int PreferencesCommand(ClipPage&, Clip&, StringId) {
  return EditPreferences() ? kResultRedraw | kResultPageChanged : 0;
}
/// "Help Home", "Back" and "Edit" go to the help viewer on the root's page; "Edit" only while it shows a topic.
int HelpCommand(ClipPage&, Clip& clip, StringId command) {
  // The help viewer exists only on the root's page (see AttachControls), so a sub-clip's command
  // reaches it through the root.
  ClipPage* root_page = PageOf(*clip.RootClip());
  HelpViewer* help = root_page ? root_page->Help() : nullptr;
  if (!help) return 0;
  int flags = 0;
  // A command the viewer does not take is reported as 0, and nothing is repainted.
  if (!help->OnCommand(clip.Window(), command, &flags)) return 0;
  // The viewer is drawn on the root's page, so that page is repainted when the command came from
  // another clip's page.
  if (root_page != PageOf(clip)) root_page->Repaint();
  return flags;
}

int GridCommand(ClipPage&, Clip& clip, StringId) {
  clip.PropagateGrid();
  return kResultRedraw;
}

// The envelope commands; those that copy into a sub-clip's variable change its picture, the others only the
// envelope, which is not drawn into any picture.
int EnvelopeCommand(ClipPage& page, Clip& clip, StringId command) {
  // ReleaseTime is the value EnvelopeDragMenu stored last. A command that fails returns 0 and
  // skips ProcessResult.
  if (!RunEnvelopeCommand(clip, command, page.ReleaseTime())) return 0;
  const bool picture = command == kCmdFromClipStrip || command == kCmdResetEnvelope;
  return clip.ProcessResult(picture ? kResultChanged : kResultRedraw);
}

/// Shows `offered` as a pop-up menu and returns the choice; 0 when nothing is offered or nothing was chosen.
StringId ChooseFrom(const std::vector<StringId>& offered) {
  // An empty list opens no menu.
  if (offered.empty()) return 0;
  std::vector<MenuItem> menu;
  for (StringId c : offered) menu.emplace_back(c, Text(c));
  return AppDialogs().PopupMenu(menu);
}

// clang-format off
constexpr PageCommand kPageCommands[] = {
    // command                 for                       does
    {kCmdOpenProject,       CommandScope::kRoot,      &ProjectCommand},
    {kCmdSaveProject,       CommandScope::kRoot,      &ProjectCommand},
    {kCmdSaveAs,            CommandScope::kRoot,      &ProjectCommand},
    {kCmdNewProject,        CommandScope::kRoot,      &ProjectCommand},
    {kCmdRevertToSaved,     CommandScope::kRoot,      &ProjectCommand},
    {kCmdExampleProject,    CommandScope::kRoot,      &ProjectCommand},
    {kCmdOpenProjectUrl,    CommandScope::kRoot,      &ProjectCommand},
    {kCmdApply,             CommandScope::kAnyClip,   &ApplyCommand},
    {kCmdUndo,              CommandScope::kAnyClip,   &UndoCommand},
    {kCmdAutoAdjust,        CommandScope::kContainer, &AutoAdjustCommand},
    {kCmdBackward,          CommandScope::kAnyClip,   &StepBackCommand},
    {kCmdForward,           CommandScope::kAnyClip,   &StepForwardCommand},
    {kCmdMakeAudio,         CommandScope::kAnyClip,   &MakeCommand},
    {kCmdMakeVideo,         CommandScope::kAnyClip,   &MakeCommand},
    {kCmdStop,              CommandScope::kAnyClip,   &StopCommand},
    {kCmdPlay,              CommandScope::kAnyClip,   &PlayCommand},
    {kCmdMakeStart,         CommandScope::kAnyClip,   &MakeRangeCommand},
    {kCmdMakeEnd,           CommandScope::kAnyClip,   &MakeRangeCommand},
    {kCmdVideoFormat,       CommandScope::kContainer, &FormatCommand},
    {kCmdAudioFormat,       CommandScope::kContainer, &FormatCommand},
    {kCmdFrameRate,         CommandScope::kContainer, &FormatCommand},
    {kCmdCopyComposite,     CommandScope::kAnyClip,   &PictureCommand},
    {kCmdCopySourceFrame,   CommandScope::kAnyClip,   &PictureCommand},
    {kCmdSaveComposite,     CommandScope::kAnyClip,   &PictureCommand},
    {kCmdSaveSourceFrame,   CommandScope::kAnyClip,   &PictureCommand},
    {kCmdNewMediaClip,      CommandScope::kContainer, &NewMediaClipCommand},
    {kCmdImportVideoClip,   CommandScope::kContainer, &ImportCommand},
    {kCmdImportClipUrl,     CommandScope::kContainer, &ImportUrlCommand},
    {kCmdClipInfo,          CommandScope::kAnyClip,   &ClipInfoCommand},
    {kCmdAddAudioEffect,    CommandScope::kAnyClip,   &AddEffectCommand},
    {kCmdAddVideoEffect,    CommandScope::kAnyClip,   &AddEffectCommand},
    {kCmdMuteAudio,         CommandScope::kAnyClip,   &MuteCommand},
    {kCmdMuteVideo,         CommandScope::kAnyClip,   &MuteCommand},
    {kCmdMusicTimeChange,   CommandScope::kAnyClip,   &GridCommand},
    {kCmdPreferences,       CommandScope::kAnyClip,   &PreferencesCommand},
    {kCmdDuplicate,         CommandScope::kContainer, &CurrentClipCommand},
    {kCmdSplitAtCurrentTime, CommandScope::kContainer, &CurrentClipCommand},
    {kCmdDeleteClip,        CommandScope::kContainer, &DeleteCommand},
    {kCmdFullView,          CommandScope::kContainer, &FullViewCommand},
    {kCmdWorkWithOpacities, CommandScope::kContainer, &ShapingEffectsCommand},
    {kCmdWorkWithVolumes,   CommandScope::kContainer, &ShapingEffectsCommand},
    {kCmdGetAudioEnvelope,  CommandScope::kContainer, &EnvelopeCommand},
    {kCmdInvert,            CommandScope::kContainer, &EnvelopeCommand},
    {kCmdFullRange,         CommandScope::kContainer, &EnvelopeCommand},
    {kCmdForwardRelease,    CommandScope::kContainer, &EnvelopeCommand},
    {kCmdBackwardRelease,   CommandScope::kContainer, &EnvelopeCommand},
    {kCmdBidirectionalRelease, CommandScope::kContainer, &EnvelopeCommand},
    {kCmdToClipStrip,       CommandScope::kContainer, &EnvelopeCommand},
    {kCmdFromClipStrip,     CommandScope::kContainer, &EnvelopeCommand},
    {kCmdResetEnvelope,     CommandScope::kContainer, &EnvelopeCommand},
    {kCmdHelpHome,          CommandScope::kAnyClip,   &HelpCommand},
    {kCmdBack,              CommandScope::kAnyClip,   &HelpCommand},
    {kCmdEdit,              CommandScope::kAnyClip,   &HelpCommand},
    {kCmdEmailSupport,      CommandScope::kContainer, &SupportCommand},
    {kCmdMessengerSupport,  CommandScope::kContainer, &SupportCommand},
};
// clang-format on

bool InScope(const Clip& clip, CommandScope scope) {
  switch (scope) {
    // kAnyClip always applies, kContainer only to containers and kRoot only to the root clip.
    case CommandScope::kAnyClip: return true;
    case CommandScope::kContainer: return clip.IsContainer();
    case CommandScope::kRoot: return clip.IsRoot();
  }
  // Reached only for a value outside the enum, which is never in scope.
  return false;
}

/// The composite view: the root's output picture, as large as `box` allows with its shape kept and centred
/// in it; empty when the box has no room.
Rect FitPicture(const Rect& box, const Surface& output) {
  // Any empty box or empty picture gives an empty rectangle, which also avoids dividing by zero.
  if (box.Width() <= 0 || box.Height() <= 0 || output.Width() <= 0 || output.Height() <= 0) return Rect{};
  // The smaller of the two ratios keeps the picture's shape. For a 400×200 box at the origin and a
  // 200×200 output, the scale is min(2, 1) = 1, so the result is {100,0,300,200}.
  const double scale =
      std::min(static_cast<double>(box.Width()) / output.Width(), static_cast<double>(box.Height()) / output.Height());
  const int w = static_cast<int>(output.Width() * scale);
  const int h = static_cast<int>(output.Height() * scale);
  const int left = box.left + (box.Width() - w) / 2;
  const int top = box.top + (box.Height() - h) / 2;
  return Rect{left, top, left + w, top + h};
}

/// Whether `clip` is `root` or lies below it.
bool InTree(const Clip& root, const Clip* clip) {
  // Only pointers are compared, so a clip that has already been removed can be tested without
  // reading it.
  if (&root == clip) return true;
  // Depth-first over every sub-clip.
  for (int i = 0; i < root.SubClipCount(); ++i) {
    if (InTree(*root.SubClip(i), clip)) return true;
  }
  return false;
}

std::unique_ptr<ClipView> MakeClipPage(Clip& clip) {
  return std::make_unique<ClipPage>(clip);
}

}  // namespace

void RegisterClipPages() {
  // Installs the factory that makes a ClipPage as the view of each clip.
  ClipViews() = &MakeClipPage;
  // The player of a preview playback shows its pictures where the page shows the composite.
  SetCompositeViewLocator([](Clip& root) {
    // A root without a page gives an empty rectangle.
    ClipPage* page = PageOf(root);
    return page ? page->CompositeRect() : Rect{};
  });
  TimeGrid::GridQuestions() = &AskGridQuestion;
}

ClipPage* PageOf(const Clip& clip) {
  return dynamic_cast<ClipPage*>(clip.View());
}

void ClipPage::AttachControls(SurfaceManager* surfaces, Application* application) {
  for (int i = 0; i < kClipPageControlCount; ++i) {
    controls_[static_cast<std::size_t>(i)].Attach(&clip_, surfaces, application, kClipPageCaptions[i],
                                                  kClipPageCaptions[i]);
  }
  // The controls above are attached to every clip; only the root goes on to get the help viewer.
  if (!clip_.IsRoot()) return;
  // The one help viewer of the program lives on the root's page. It is drawn and asked last and first, over
  // whatever else the page shows, so it joins the page without being one of its children.
  help_ = std::make_unique<HelpViewer>();
  // The viewer's base address is kMakerAddress with "help/" appended.
  help_->AttachHelpViewer(nullptr, surfaces, application, std::string(kMakerAddress) + "help/", ProgramFolder(),
                          kPictureHelpBackground);
  help_->SetParent(&clip_);
}

bool ClipPage::AddChild(Element* child) {
  for (int i = 0; i < child_count_; ++i) {
    // A child that is already in the list is reported as added and is not added twice.
    if (Child(i) == child) return true;
  }
  // The list has a fixed capacity of kMaxClipChildren; a child beyond that is refused with false.
  if (child_count_ >= kMaxClipChildren) return false;
  children_[static_cast<std::size_t>(child_count_++)] = child;
  return true;
}

void ClipPage::ForgetChild(Element* child) {
  const auto end = children_.begin() + child_count_;
  // std::remove moves the kept children to the front in their order; the count is then cut to
  // them. Slots past the count are left as they are.
  const auto kept = std::remove(children_.begin(), end, child);
  child_count_ = static_cast<int>(kept - children_.begin());
}

void ClipPage::ForgetEffects() {
  const auto end = children_.begin() + child_count_;
  const auto kept =
      std::remove_if(children_.begin(), end, [](Element* c) { return dynamic_cast<TimedObject*>(c) != nullptr; });
  child_count_ = static_cast<int>(kept - children_.begin());
}

bool ClipPage::ShowTooltip(StringId text, const Rect& r) {
  // Without a window no tooltip is shown and false is returned.
  if (!clip_.Window()) return false;
  return frame_.ShowTooltip(clip_.Window(), text, r);
}

bool ClipPage::ShowHelp(StringId topic) {
  // The viewer takes the topic even without a window. In that case the result only says whether a
  // viewer exists.
  if (help_) help_->ShowTopic(topic);
  if (!clip_.Window()) return help_ != nullptr;
  frame_.SetHelpTopic(topic);
  Repaint();
  return true;
}

ArrangementPage* ClipPage::Arrangement() {
  // Only a container has an arrangement page, made on first request and then kept.
  if (!clip_.IsContainer()) return nullptr;
  if (!arrangement_) arrangement_ = std::make_unique<ArrangementPage>(clip_);
  return arrangement_.get();
}

ClipDetailPage* ClipPage::Detail() {
  // Only a plain clip has a detail page, made on first request and then kept.
  if (clip_.IsContainer()) return nullptr;
  if (!detail_) detail_ = std::make_unique<ClipDetailPage>(clip_);
  return detail_.get();
}

Clip& ClipPage::Shown() {
  // A shown clip that no longer lies under this clip is forgotten, and the page falls back to
  // showing the clip itself.
  if (shown_ && !InTree(clip_, shown_)) shown_ = nullptr;
  return shown_ ? *shown_ : clip_;
}

int ClipPage::Open(Clip* clip) {
  // Only the root's page opens clips, and only clips in its own tree.
  if (!clip_.IsRoot() || !clip || !InTree(clip_, clip)) return 0;
  // Opening the root itself stores nullptr, so Shown returns clip_.
  shown_ = clip == &clip_ ? nullptr : clip;
  // Without a window the layout is made for a 0×0 client.
  const Rect client = clip_.Window() ? clip_.Window()->ClientRect() : Rect{};
  if (ClipPage* page = PageOf(*clip)) {
    // The opened clip gets exactly one of the two layouts, since Arrangement and Detail each
    // return nullptr for the other kind of clip.
    if (ArrangementPage* arrangement = page->Arrangement()) arrangement->LayOut(client.Width(), client.Height());
    if (ClipDetailPage* detail = page->Detail()) detail->LayOut(client.Width(), client.Height());
  }
  return kResultRedraw | kResultPageChanged;
}

Rect ClipPage::CompositeRect() {
  HostWindow* window = clip_.RootClip()->Window();
  ClipPage* root_page = PageOf(*clip_.RootClip());
  Surface* output = clip_.RootClip()->FrameBuffer(kFrameOutput);
  // With no window, no root page or no output frame there is nothing to place the composite in.
  if (!window || !root_page || !output) return Rect{};
  ClipPage* shown = PageOf(root_page->Shown());
  const Rect client = window->ClientRect();
  // A plain clip's page shows the output frame under its destination rectangle.
  if (ClipDetailPage* detail = shown ? shown->Detail() : nullptr) {
    // The layout is redone only when the client size changed since the last pass, so the rectangle
    // matches what is painted.
    if (detail->ClientWidth() != client.Width() || detail->ClientHeight() != client.Height()) {
      detail->LayOut(client.Width(), client.Height());
    }
    // The output is fitted into the destination editor's reference area.
    return FitPicture(detail->ToClient(detail->Layout().editors[1].reference), *output);
  }
  ArrangementPage* page = shown ? shown->Arrangement() : nullptr;
  if (!page) return Rect{};
  if (page->ClientWidth() != client.Width() || page->ClientHeight() != client.Height()) {
    page->LayOut(client.Width(), client.Height());
  }
  return FitPicture(page->ToClient(page->Layout().composite), *output);
}

void ClipPage::DrawComposite(PageSurface& page, Surface& output, const Rect& view) {
  if (view.IsEmpty()) return;
  // The view is cut to the page. For view {-10,0,300,200} on a 640×480 page the cut is
  // {0,0,300,200} and width is 300.
  const Rect clipped{std::max(view.left, 0), std::max(view.top, 0), std::min(view.right, page.Width()),
                     std::min(view.bottom, page.Height())};
  if (clipped.IsEmpty()) return;
  const auto width = static_cast<std::size_t>(clipped.Width());
  // DrawPictureIfFree gets the whole view, not the cut.
  if (DrawPictureIfFree(page, output, view.left, view.top, view.Width(), view.Height())) {
    // Kept, so that a redraw while the worker makes the next picture shows this one instead of waiting.
    composite_shown_.resize(width * static_cast<std::size_t>(clipped.Height()));
    for (int y = clipped.top; y < clipped.bottom; ++y) {
      const std::uint32_t* row = page.Row(y) + clipped.left;
      std::copy(row, row + width, composite_shown_.begin() + static_cast<std::ptrdiff_t>(width * (y - clipped.top)));
    }
    composite_shown_rect_ = clipped;
    return;
  }
  // The cached pixels are copied back only when the cut is exactly the one they were taken from;
  // otherwise the area is left as the painter drew it.
  if (!(composite_shown_rect_ == clipped)) return;
  for (int y = clipped.top; y < clipped.bottom; ++y) {
    const auto from = composite_shown_.begin() + static_cast<std::ptrdiff_t>(width * (y - clipped.top));
    std::copy(from, from + static_cast<std::ptrdiff_t>(width), page.Row(y) + clipped.left);
  }
}

void ClipPage::Repaint() {
  // Only the root's page has a window to paint, so any other page hands the repaint to the root.
  if (!clip_.IsRoot()) {
    if (ClipPage* root_page = PageOf(*clip_.RootClip())) root_page->Repaint();
    return;
  }
  HostWindow* window = clip_.Window();
  if (!window) return;
  // The compositor leaves its progress from the worker; the page shows it on the interface thread.
  frame_.SetStatusText(StatusTextOf(clip_));
  ClipPage* shown = PageOf(Shown());
  ArrangementPage* page = shown ? shown->Arrangement() : nullptr;
  ClipDetailPage* detail = shown ? shown->Detail() : nullptr;
  const Rect client = window->ClientRect();
  // Both layouts are refreshed at the current client size before painting.
  if (page) page->LayOut(client.Width(), client.Height());
  if (detail) detail->LayOut(client.Width(), client.Height());
  frame_.Repaint(window, clip_.Surfaces(), [this, window, page, detail](PagePainter& p) {
    // A detail page is painted with the help over it and nothing else: no composite and no
    // children.
    if (detail) {
      PaintClipDetail(p, *detail);
      if (help_) {
        help_->SetPageArea(detail->ToClient(detail->Layout().help));
        help_->Paint(p);
      }
      return;
    }
    if (!page) return;
    PaintArrangement(p, *page);
    // The composite is drawn only when an output frame exists and the clip's rectangle is not
    // empty.
    if (Surface* output = clip_.FrameBuffer(kFrameOutput); output && !clip_.GetRect().IsEmpty()) {
      DrawComposite(window->Page(), *output, FitPicture(page->ToClient(page->Layout().composite), *output));
    }
    // Children are painted after the composite, and the help is painted last so it lies over
    // everything.
    for (int i = 0; i < child_count_; ++i) Child(i)->Paint(p);
    if (help_) {
      help_->SetPageArea(page->ToClient(page->Layout().help));
      help_->Paint(p);
    }
  });
}

Rect ClipPage::Layout(const Rect& r) {
  // Layout only repaints and returns the rectangle it was given.
  Repaint();
  return r;
}

int ClipPage::OnMouse(HostWindow* window, std::uint32_t message, int x, int y, WParam keys) {
  // Only the root follows the shown clip; any other page handles its own clip.
  Clip& shown = clip_.IsRoot() ? Shown() : clip_;
  ArrangementPage* arrangement = PageOf(shown) ? PageOf(shown)->Arrangement() : nullptr;
  ClipDetailPage* detail = PageOf(shown) ? PageOf(shown)->Detail() : nullptr;
  // A drag on the time line or on a clip's page keeps the mouse until the button goes up.
  if (arrangement && arrangement->CapturedPart() != PageArea::kNone) {
    return shown.ProcessResult(arrangement->Input(window, message, x, y, keys));
  }
  if (detail && detail->Capturing()) return shown.ProcessResult(detail->Input(window, message, x, y, keys));
  // Escape ends a make or a playback between two frames, wherever the pointer is.
  if (message == WM_KEYUP && keys == VK_ESCAPE && clip_.RootClip()->BusyBits().load() != 0) {
    // The arrangement also sees the Escape, but its result is dropped; the stop command's flags
    // are returned.
    if (arrangement) arrangement->Input(window, message, x, y, keys);
    return clip_.ProcessResult(StopWorkerCommand(*clip_.RootClip()));
  }
  if (Element* captured = clip_.CapturedChild()) {
    return clip_.DelegateMouse(captured, captured, window, message, x, y, keys);
  }
  if (help_ && help_->GetRect().Contains(x, y)) {
    return clip_.DelegateMouse(help_.get(), help_.get(), window, message, x, y, keys);
  }
  // The root's own elements belong to its time line; a clip's page takes everything else itself.
  if (detail) return shown.ProcessResult(detail->Input(window, message, x, y, keys));
  for (int i = 0; i < child_count_; ++i) {
    Element* child = Child(i);
    if (child->GetRect().Contains(x, y)) return clip_.DelegateMouse(child, child, window, message, x, y, keys);
  }
  if (arrangement) return shown.ProcessResult(arrangement->Input(window, message, x, y, keys));
  // Nothing took the message, so empty flags still pass through ProcessResult.
  return clip_.ProcessResult(0);
}

int ClipPage::AfterResult(int flags) {
  // Without a window on the root the flags are returned unchanged and nothing is posted or
  // repainted.
  if (!clip_.RootClip()->Window()) return flags;
  if (flags & kResultInvalidate) {
    // Invalidate clears the cached marks and implies a redraw.
    clip_.ClearCachedMarks();
    flags |= kResultRedraw;
  }
  // A change posts a preview. A redraw or a page change also posts one and then repaints, so a
  // single result can post twice.
  if (flags & kResultChanged) clip_.RootClip()->PostPreview();
  if (flags & (kResultRedraw | kResultPageChanged)) {
    clip_.RootClip()->PostPreview();
    Repaint();
  }
  return flags;
}

bool ClipPage::OnCommand(HostWindow* window, StringId command, int* out_flags) {
  // The window's menus command the root; what is meant for an arrangement goes to the one the window shows.
  if (clip_.IsRoot() && &Shown() != &clip_) {
    // On the root, a container command goes to the clip the window shows; other commands fall
    // through and are handled on the root.
    const auto command_of = std::find_if(std::begin(kPageCommands), std::end(kPageCommands),
                                         [command](const PageCommand& c) { return c.command == command; });
    if (command_of != std::end(kPageCommands) && command_of->scope == CommandScope::kContainer) {
      return Shown().OnCommand(window, command, out_flags);
    }
  }
  const auto found = std::find_if(std::begin(kPageCommands), std::end(kPageCommands),
                                  [command](const PageCommand& c) { return c.command == command; });
  // A command not in the table goes to the base Control handler.
  if (found == std::end(kPageCommands)) return clip_.Control::OnCommand(window, command, out_flags);
  // A command out of scope is reported as not handled, and out_flags is left as it was.
  if (!InScope(clip_, found->scope)) return false;
  const int flags = found->run(*this, clip_, command);
  // out_flags may be null, in which case the flags are dropped.
  if (out_flags) *out_flags = flags;
  return true;
}

int ClipPage::AskMakeRange(StringId command) {
  // Make ranges exist only on containers.
  if (!clip_.IsContainer()) return 0;
  const bool start = command == kCmdMakeStart;
  const ClipRecord& record = clip_.Record();
  auto entered = AppDialogs().AskNumber(Text(command), Text(command), start ? record.make_start : record.make_end,
                                        -2147483648.0, 2147483647.0);
  if (!entered) return 0;
  // The entry is limited to the int32 range, so the cast fits. A fraction is cut toward zero, so
  // 12.7 becomes 12.
  return clip_.SetMakeRange(start, static_cast<std::int32_t>(*entered));
}

int ClipPage::ChooseFormat(StringId command) {
  const ClipRecord& record = clip_.Record();
  std::vector<MenuItem> menu;
  // The check mark follows the record's value for the menu being built: video format, audio
  // format, or otherwise frame rate.
  const std::int32_t current = command == kCmdVideoFormat   ? record.video_format
                               : command == kCmdAudioFormat ? record.audio_format
                                                            : record.frame_rate;
  auto add = [&](StringId id) {
    menu.emplace_back(id, Text(id));
    menu.back().checked = id == current;
  };
  if (command == kCmdVideoFormat) {
    for (const VideoFormat& f : kVideoFormats) add(f.id);
  } else if (command == kCmdAudioFormat) {
    for (const AudioFormat& f : kAudioFormats) add(f.id);
  } else {
    for (const FrameRate& r : kFrameRates) add(r.id);
  }
  const int chosen = AppDialogs().PopupMenu(menu);
  // 0 means the menu was dismissed, and nothing changes.
  if (chosen == 0) return 0;
  // The worker is waited for before any format changes.
  clip_.WaitForWorker();
  HostWindow* window = clip_.Window();
  // Without any format the program cannot go on; the smallest ones are the last resort.
  if (command == kCmdVideoFormat) {
    if (!clip_.SetVideoFormat(chosen) && !clip_.SetVideoFormat(kVideo160x120) && window) window->PostQuit(0);
    // A new video format invalidates the cached marks and changes the page, while the audio path
    // only redraws and the frame rate returns whatever SetFrameRate reports.
    return clip_.ProcessResult(kResultInvalidate | kResultPageChanged);
  }
  if (command == kCmdAudioFormat) {
    if (!clip_.SetAudioFormat(chosen) && !clip_.SetAudioFormat(kAudio8BitMono11k) && window) window->PostQuit(0);
    return kResultRedraw;
  }
  return clip_.SetFrameRate(chosen);
}

int ClipPage::NewMediaClip() {
  if (!clip_.IsContainer()) return 0;
  // The empty MenuItem sits between the generated types and the sub-arrangement.
  std::vector<MenuItem> menu{MenuItem{kTypeText, Text(kTypeText)}, MenuItem{kTypeGradient, Text(kTypeGradient)},
                             MenuItem{}, MenuItem{kTypeSubArrangement, Text(kTypeSubArrangement)}};
  // A generated clip whose generator cannot be made is dropped; nothing is added.
  std::unique_ptr<Clip> made = clip_.MakeMediaClip(AppDialogs().PopupMenu(menu));
  // When no clip was made, because nothing was chosen or its generator failed, only a redraw is
  // asked for.
  if (!made) return kResultRedraw;
  clip_.Hold();
  // The clip is placed between Hold and Release.
  const int flags = clip_.PlaceNewClip(std::move(made), true);
  clip_.Release();
  // The placement's flags are combined with a change and a page change, so a preview is posted and
  // the page repainted.
  return clip_.ProcessResult(flags | kResultChanged | kResultPageChanged);
}

int ClipPage::LocatorMenu(int index) {
  // An index outside [0, kLocatorCount) opens no menu.
  if (index < 0 || index >= kLocatorCount) return 0;
  std::vector<MenuItem> menu{MenuItem{kCmdSetLocator, Text(kCmdSetLocator)},
                             MenuItem{kCmdGotoLocation, Text(kCmdGotoLocation)}};
  const int chosen = AppDialogs().PopupMenu(menu);
  // A reference into the record, so Set stores the current time directly in the locator.
  std::int32_t& locator = clip_.Record().locators[index];
  if (chosen == kCmdSetLocator) locator = clip_.CurrentTime();
  if (chosen == kCmdGotoLocation) clip_.MoveRootTime(TimeSum(locator, 0, clip_.CurrentTime()));
  return kResultRedraw;
}

int ClipPage::OffsetMenu() {
  std::vector<MenuItem> menu;
  for (StringId command : {kCmdReset, kCmdSetToCurrentTime}) {
    // Only the commands the clip offers are listed, and an empty list opens no menu.
    if (clip_.OffersOffsetCommand(command)) menu.emplace_back(command, Text(command));
  }
  if (menu.empty()) return 0;
  return clip_.RunOffsetCommand(AppDialogs().PopupMenu(menu));
}

int ClipPage::EnvelopeMenu() {
  const StringId chosen = ChooseFrom(EnvelopeMenuCommands(clip_));
  if (chosen == 0) return 0;
  int flags = 0;
  // The choice goes through OnCommand, so the table's scopes and routing apply as they do for the
  // window's menus.
  OnCommand(clip_.Window(), chosen, &flags);
  return flags;
}

std::int32_t ClipPage::StripSpan() const {
  const std::int32_t span = clip_.Record().view_span;
  // A non-positive view span falls back to the clip's whole length; a span of 0 gives GetLength().
  return span > 0 ? span : clip_.GetLength();
}

int ClipPage::EnvelopeDragMenu(int dx, int width) {
  // The release time is stored before the menu opens, so EnvelopeCommand reads it through
  // ReleaseTime. It stays stored even when nothing is chosen.
  release_time_ = DragReleaseTime(StripSpan(), dx, width);
  const StringId chosen = ChooseFrom(ReleaseMenuCommands(clip_));
  if (chosen == 0) return 0;
  int flags = 0;
  OnCommand(clip_.Window(), chosen, &flags);
  return flags;
}

int ClipPage::SubClipEnvelopeMenu(Clip& sub) {
  const StringId chosen = ChooseFrom(SubClipMenuCommands(clip_, sub));
  if (chosen == 0 || !RunSubClipCommand(clip_, sub, chosen)) return 0;
  // Only kCmdToClipStrip leaves the sub-clip's picture alone and asks just for a redraw.
  const bool picture = chosen != kCmdToClipStrip;
  return clip_.ProcessResult(picture ? kResultChanged : kResultRedraw);
}

std::vector<std::string> UnwrittenPageParts() {
  // The list is always empty.
  return {};
}

}  // namespace corvex
