/*
 * Provides the element tree: Element gives do-nothing defaults for each operation, and tool tips,
 * help and root time climb the parent chain to the top element. Input handlers return result-flag
 * words. ProcessResult turns those words into a capture release and the pending mark, and
 * DelegateMouse remembers which child took the capture. Control joins a parent with its services
 * and caption, loads its skin picture from the settings and runs the skin commands reached by
 * Ctrl-clicks, F1 and dropped files. Panel sends mouse input to its captured child or to the first
 * child under the pointer. PushButton captures on press and sends its caption to its parent as a
 * command when released inside.
 */
#include "app/element.h"

#include "app/application.h"
#include "app/file_names.h"
#include "app/global_settings.h"
#include "app/ids.h"
#include "app/message_box.h"
#include "app/surface_manager.h"
#include "app/time_math.h"
#include "platform/page_painter.h"
#include "platform/picture_file.h"

namespace corvex {

// ---------------------------------------------------------------------------------------------------------
// Element

Element* Top(Element* e) {
  // A null element gives null.
  if (!e) return nullptr;
  while (e->Parent()) e = e->Parent();
  return e;
}

int AttachChild(Element* parent, Element* child) {
  child->SetParent(parent);
  // The time is set after the parent pointer, and SetCurrentTime is virtual, so the child's own
  // override turns the parent's time into its local time.
  child->SetCurrentTime(parent->CurrentTime());
  child->SetServices(parent->Surfaces(), parent->App());
  return kResultRedraw;
}

HostWindow* Element::HostFor(HostWindow* given) const {
  // An explicitly given window wins, then the element's own, then the application's.
  if (given) return given;
  if (window_) return window_;
  return application_ ? application_->Window() : nullptr;
}

bool Element::ShowTooltip(StringId text, int left, int top, int right, int bottom) {
  Element* t = Top(this);
  // When the top element does not override this, its base call finds itself at the top and returns
  // false, so the climb stops after one step.
  return t != this && t->ShowTooltip(text, left, top, right, bottom);
}

int Element::Save(std::FILE*) {
  return 0;
}
int Element::Load(std::FILE*) {
  return 0;
}
int Element::Paint(PagePainter&) {
  return 0;
}
Rect Element::Layout(int left, int top, int right, int bottom) {
  return Rect{left, top, right, bottom};
}
bool Element::OnCommand(HostWindow*, StringId, int*) {
  return false;
}
int Element::OnMouse(HostWindow*, std::uint32_t, int, int, WParam) {
  return 0;
}

int Element::ProcessResult(int flags) {
  if (flags & kResultRelease) {
    // The host's capture is released and this element forgets its captured child, whichever child
    // held it.
    if (HostWindow* w = HostFor(nullptr)) w->ReleaseCapture();
    captured_child_ = nullptr;
    flags |= kResultRedraw;
  }
  if (flags & kResultChanged) {
    // The pending mark is set here and is cleared only through SetPending.
    pending_ = 1;
    flags |= kResultRedraw;
  }
  return flags;
}

int Element::DelegateMouse(Element* capture, Element* child, HostWindow* window, std::uint32_t message, int x, int y,
                           WParam keys) {
  const int r = child->OnMouse(window, message, x, y, keys);
  // Capture is tested first, so a word with both bits set keeps the capture.
  if (r & kResultCapture) {
    captured_child_ = capture;
  } else if (r & kResultRelease) {
    captured_child_ = nullptr;
  }
  return ProcessResult(r);
}

bool Element::AddChild(Element*) {
  return false;
}

int Element::ShowHelp(StringId topic) {
  Element* t = Top(this);
  // The topic is returned whether or not any element showed it.
  if (t != this) t->ShowHelp(topic);
  return topic;
}

int Element::SetRootTime(std::int32_t t) {
  Element* top = Top(this);
  if (!top) return 0;
  top->SetCurrentTime(t);
  return kResultRedraw;
}

int Element::MoveRootTime(std::int32_t delta) {
  Element* top = Top(this);
  top->SetCurrentTime(TimeSum(delta, top->CurrentTime()));
  return kResultRedraw;
}

int Element::SetCurrentTime(std::int32_t parent_time) {
  // For example, a parent time of 5000 with offset 0 and start 2000 gives a local time of 3000.
  current_time_ = TimeSum(parent_time, offset_, start_);
  return kResultRedraw;
}

std::int32_t Element::CompareTime(const Element& other) const {
  // Uses the same three-argument TimeSum as SetCurrentTime, with a zero offset.
  return TimeSum(current_time_, 0, other.current_time_);
}

int Element::SetRange(std::int32_t start, std::int32_t length) {
  // SetRange(−5, 0) stores start 0 and length 1; SetStart and SetLength below store their values
  // unclamped.
  start_ = start > 0 ? start : 0;
  length_ = length > 0 ? length : 1;
  return kResultChanged;
}

int Element::SetStart(std::int32_t t) {
  start_ = t;
  return kResultChanged;
}

std::int32_t Element::GetStart() const {
  return start_;
}

int Element::SetLength(std::int32_t length) {
  length_ = length;
  return kResultChanged;
}

std::int32_t Element::GetLength() const {
  return length_;
}
PageSurface* Element::GetWorkspaceSurface() {
  return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Control

bool Control::Attach(Element* parent, SurfaceManager* surfaces, Application* application, StringId caption,
                     StringId help) {
  // A null parent is accepted; a missing service or a zero caption or help id leaves the control
  // invalid and unregistered.
  if (!surfaces || !application || caption == 0 || help == 0) {
    valid_ = false;
    return false;
  }
  parent_ = parent;
  caption_ = caption;
  application_ = application;
  surface_manager_ = surfaces;
  help_ = help;
  const std::string picture = Settings().SkinPicture(caption);
  // A picture is loaded only when the settings name one, the control has none yet and the manager
  // holds none under the caption; skin_picture_ is set only when loading succeeds.
  if (!picture.empty() && skin_picture_ == 0 && !surfaces->HasPicture(caption)) {
    if (surfaces->LoadPicture(caption, picture)) skin_picture_ = caption;
  }
  valid_ = true;
  // Registration comes after valid_ is set; Panel::AddChild ignores a second registration of the
  // same child.
  if (parent) parent->AddChild(this);
  return true;
}

namespace {
/// The skin menu: the control's own entries, then the skin submenu with the skin file entries.
constexpr StringId kSkinControlCommands[] = {
    kCmdChangeText,    kCmdChangePicture,          kCmdChangeForegroundColour, kCmdChangeBackgroundColour,
    kCmdRemovePicture, kCmdRemoveForegroundColour, kCmdRemoveBackgroundColour, kCmdCopyImage,
    kCmdSaveImage};
constexpr StringId kSkinFileCommands[] = {kCmdLoadSkin, kCmdSaveSkinAs, kCmdResetSkin};
}  // namespace

std::vector<StringId> SkinMenuCommands() {
  std::vector<StringId> all(std::begin(kSkinControlCommands), std::end(kSkinControlCommands));
  all.insert(all.end(), std::begin(kSkinFileCommands), std::end(kSkinFileCommands));
  return all;
}

int Control::ShowInfo(HostWindow*) {
  // A control with an empty rectangle has not been laid out and opens no menu.
  if (rect_.IsEmpty()) return 0;
  // The information menu names the control and offers its help topic.
  std::vector<MenuItem> menu{MenuItem{caption_, Text(caption_)}, MenuItem{},
                             MenuItem{kCmdHelpHome, Text(kCmdHelpHome)}};
  const int chosen = AppDialogs().PopupMenu(menu);
  // The chosen id, either the caption or the help home entry, is used as the help topic.
  if (chosen != 0) ShowHelp(chosen);
  return kResultRedraw;
}

int Control::SkinMenu(HostWindow* window) {
  std::vector<MenuItem> menu;
  for (StringId id : kSkinControlCommands) menu.push_back(MenuItem{id, Text(id)});
  MenuItem skin{kMenuSkin, Text(kMenuSkin)};
  for (StringId id : kSkinFileCommands) skin.submenu.push_back(MenuItem{id, Text(id)});
  menu.push_back(std::move(skin));
  const int chosen = AppDialogs().PopupMenu(menu);
  if (chosen != 0) {
    int flags = 0;
    // The flags from the command are dropped; the menu always answers with a redraw.
    OnCommand(window, chosen, &flags);
  }
  return kResultRedraw;
}

int Control::OnMouse(HostWindow* window, std::uint32_t message, int x, int y, WParam keys) {
  switch (message) {
    case WM_MOUSEMOVE:
      ShowTooltip(caption_, rect_.left, rect_.top, rect_.right, rect_.bottom);
      if (HostWindow* w = HostFor(window)) w->SetCursor(CursorShape::kArrow);
      return 0;
    case WM_RBUTTONDOWN:
      // Ctrl with the right button opens the skin menu; a plain right click is left alone.
      if (rect_.Contains(x, y) && (keys & MK_CONTROL)) return SkinMenu(window);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (rect_.Contains(x, y) && (keys & MK_CONTROL)) {
        int flags = 0;
        OnCommand(window, kCmdChangeText, &flags);
        return kResultRedraw;
      }
      return 0;
    case WM_KEYUP:
      if (keys == VK_F1) {
        ShowHelp(caption_);
        // The topic id is no flag word; the page only needs drawing again to show the help.
        return kResultRedraw;
      }
      return 0;
    case WM_DROPFILES: {
      // For WM_DROPFILES the key word carries a pointer to the drop list.
      const auto* drop = reinterpret_cast<const DropList*>(keys);
      if (!drop || drop->paths.empty()) return 0;
      // The path is kept in the settings even if loading the picture fails.
      Settings().SetSkinPicture(caption_, drop->paths.front());
      if (surface_manager_ && surface_manager_->LoadPicture(caption_, drop->paths.front())) skin_picture_ = caption_;
      ShowHelp(kHelpConfirmPreferences);
      return kResultRedraw;
    }
    default: return 0;
  }
}

bool Control::OnCommand(HostWindow* window, StringId command, int* out_flags) {
  GlobalSettings& s = Settings();
  // Each command handled here asks for a redraw, unless it replaces the flags.
  int flags = kResultRedraw;
  switch (command) {
    case kCmdChangeText: {
      auto text = AppDialogs().AskText(Text(kCmdChangeText), Text(caption_), Text(caption_));
      if (text) s.Strings().Set(caption_, *text);
      break;
    }
    case kCmdChangePicture: {
      std::string path = s.SkinPicture(caption_);
      if (AskFile(Text(kCmdChangePicture), "*.png;*.jpg;*.gif;*.bmp;*.jpeg;", path, false) && !path.empty()) {
        s.SetSkinPicture(caption_, path);
        if (surface_manager_ && surface_manager_->LoadPicture(caption_, path)) skin_picture_ = caption_;
      }
      break;
    }
    case kCmdChangeForegroundColour:
    case kCmdChangeBackgroundColour: {
      const std::int32_t current = s.SkinColour(caption_, command);
      // Skin colours are 0x00RRGGBB; the chooser speaks 0x00BBGGRR.
      auto colour =
          AppDialogs().ChooseColour(current == kNoColour ? 0 : ExchangeRedBlue(static_cast<std::uint32_t>(current)));
      if (colour) s.SetSkinColour(caption_, command, static_cast<std::int32_t>(ExchangeRedBlue(*colour)));
      break;
    }
    case kCmdRemovePicture:
      s.SetSkinPicture(caption_, "");
      if (surface_manager_) surface_manager_->RemovePicture(caption_);
      skin_picture_ = 0;
      break;
    case kCmdRemoveForegroundColour: s.SetSkinColour(caption_, pref::kSkinForeground, kNoColour); break;
    case kCmdRemoveBackgroundColour: s.SetSkinColour(caption_, pref::kSkinBackground, kNoColour); break;
    case kCmdLoadSkin: {
      // The folder and a "*.skn" pattern give the file dialog its starting path.
      std::string path = s.LanguageFolder() + "*.skn";
      if (AskFile(Text(kCmdLoadSkin), "*.skn", path, false) && !path.empty()) s.LoadTranslation(path);
      // The page is marked changed even when the dialog was cancelled.
      flags |= kResultPageChanged;
      break;
    }
    case kCmdSaveSkinAs: {
      std::string path = s.LanguageFolder();
      if (AskFile(Text(kCmdSaveSkinAs), "*.skn", path, true) && !path.empty()) {
        if (!s.SaveTranslation(ForceExtension(path, ".skn"))) ShowMessage(kTextError, kCmdSaveSkinAs);
      }
      break;
    }
    case kCmdCopyImage:
    case kCmdSaveImage:
      if (surface_manager_ && SurfaceManager::SkinPictureCommand()) {
        // The hook's answer replaces the flags instead of adding to them.
        flags = SurfaceManager::SkinPictureCommand()(*surface_manager_, caption_, command);
      }
      break;
    case kCmdResetSkin:
      s.ResetSkin();
      // The picture is removed under the id that was loaded, which is the caption.
      if (surface_manager_ && skin_picture_) surface_manager_->RemovePicture(skin_picture_);
      skin_picture_ = 0;
      flags |= kResultPageChanged;
      break;
    // Commands not handled here reach Element, which returns false and leaves out_flags untouched.
    default: return Element::OnCommand(window, command, out_flags);
  }
  // out_flags may be null.
  if (out_flags) *out_flags = flags;
  return true;
}

// ---------------------------------------------------------------------------------------------------------
// Panel

bool Panel::AddChild(Element* child) {
  // A duplicate is reported as added but is not stored twice, so each child is painted and hit
  // once.
  for (Element* c : children_) {
    if (c == child) return true;
  }
  children_.push_back(child);
  return true;
}

int Panel::OnMouse(HostWindow* window, std::uint32_t message, int x, int y, WParam keys) {
  // The captured child gets every mouse message, even outside its rectangle.
  if (captured_child_) return DelegateMouse(captured_child_, captured_child_, window, message, x, y, keys);
  for (Element* child : children_) {
    // Children are tried in the order they were added; the first whose rectangle holds the point
    // gets the message.
    if (child->GetRect().Contains(x, y)) return DelegateMouse(child, child, window, message, x, y, keys);
  }
  // With no child hit, the answer is 0.
  return ProcessResult(0);
}

int Panel::Paint(PagePainter& painter) {
  for (Element* child : children_) child->Paint(painter);
  return 1;
}

// ---------------------------------------------------------------------------------------------------------
// PushButton

int PushButton::OnMouse(HostWindow* window, std::uint32_t message, int x, int y, WParam keys) {
  HostWindow* host = HostFor(window);
  // The button stores itself in its own captured_child_ for as long as it is held.
  const bool holding = captured_child_ == this;
  // A Ctrl-press goes on to Control for the skin handling.
  if (message == WM_LBUTTONDOWN && !holding && rect_.Contains(x, y) && !(keys & MK_CONTROL)) {
    if (state_ == kDisabled) return ProcessResult(0);
    remembered_state_ = state_;
    // The pressed look is the opposite state, so a button in state kDown shows kUp while held.
    shown_state_ = state_ == kDown ? kUp : kDown;
    pressing_ = true;
    captured_child_ = this;
    if (host) {
      host->SetCapture();
      host->Redraw();
    }
    return ProcessResult(kResultCapture | kResultPageChanged);
  }
  if (holding && message == WM_LBUTTONUP) {
    shown_state_ = remembered_state_;
    // Releasing puts state_ back to what it was before the press.
    state_ = remembered_state_;
    pressing_ = false;
    captured_child_ = nullptr;
    if (host) host->Redraw();
    // The command is sent only when the button is released inside its rectangle and has a parent.
    if (rect_.Contains(x, y) && parent_) {
      int out = 0;
      if (parent_->OnCommand(window, caption_, &out)) {
        // The capture ends here too, whatever the command did.
        if (host) host->ReleaseCapture();
        // This word does not go through ProcessResult, since the capture was released just above;
        // the caller's DelegateMouse still sees the release bit and forgets its captured child.
        return out | kResultPageChanged | kResultRelease;
      }
    }
    // ProcessResult releases the host's capture for the release bit.
    return ProcessResult(kResultPageChanged | kResultRelease);
  }
  if (holding) {
    // While held, the look follows the pointer: with remembered kUp it shows kDown inside and kUp
    // outside.
    shown_state_ = rect_.Contains(x, y) ? (remembered_state_ == kDown ? kUp : kDown) : remembered_state_;
    if (host) host->Redraw();
    return ProcessResult(kResultPageChanged);
  }
  return Control::OnMouse(window, message, x, y, keys);
}

int PushButton::Paint(PagePainter& painter) {
  if (rect_.IsEmpty()) return 0;
  const bool down = shown_state_ == kDown;
  const std::int32_t bg = Settings().SkinColour(caption_, pref::kSkinBackground);
  const std::int32_t fg = Settings().SkinColour(caption_, pref::kSkinForeground);
  const std::uint32_t face =
      bg == kNoColour ? (down ? 0xFF303848u : 0xFF505868u) : 0xFF000000u | static_cast<std::uint32_t>(bg);
  painter.FillRect(rect_, face);
  painter.FrameRect(rect_, down ? 0xFF202020u : 0xFFC0C0C0u);
  // The disabled grey depends on state_, not the shown state, and overrides any skin foreground.
  const std::uint32_t ink = state_ == kDisabled
                                ? 0xFF808080u
                                : (fg == kNoColour ? 0xFFFFFFFFu : 0xFF000000u | static_cast<std::uint32_t>(fg));
  painter.DrawText(rect_, Text(caption_), ink, TextAlign::kCenter);
  return 1;
}

}  // namespace corvex
