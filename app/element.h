// Element: the base of everything the program shows or edits; Control: a skinnable page item;
// Panel: a control that routes input to its children; PushButton: the common button.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/result_flags.h"
#include "app/string_table.h"
#include "platform/geometry.h"
#include "platform/host_window.h"
#include "platform/messages.h"

namespace corvex {

class Application;
class PagePainter;
class SurfaceManager;

/// An object of the element tree. Input, command and setter operations return result-flag words.
class Element {
 public:
  Element() = default;
  virtual ~Element() = default;
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  /// Offers a tool tip; forwarded to the top element, which shows it.
  virtual bool ShowTooltip(StringId text, int left, int top, int right, int bottom);
  virtual int Save(std::FILE* file);
  virtual int Load(std::FILE* file);
  virtual int Paint(PagePainter& painter);
  virtual Rect Layout(int left, int top, int right, int bottom);
  /// A command by id; true when handled, with the result flags in `out_flags`.
  virtual bool OnCommand(HostWindow* window, StringId command, int* out_flags);
  virtual int OnMouse(HostWindow* window, std::uint32_t message, int x, int y, WParam keys);
  /// Turns result flags into capture changes and the pending mark; returns the flags, with 0x80 added
  /// where a release or a change asks for a redraw.
  virtual int ProcessResult(int flags);
  /// Sends a mouse message to `child`; a capture answer stores `capture`, a release forgets it.
  virtual int DelegateMouse(Element* capture, Element* child, HostWindow* window, std::uint32_t message, int x,
                            int y, WParam keys);
  /// Plain elements keep no children.
  virtual bool AddChild(Element* child);
  /// Asks the top element to show a help topic; returns the topic.
  virtual int ShowHelp(StringId topic);
  virtual int SetRootTime(std::int32_t t);
  virtual int MoveRootTime(std::int32_t delta);
  /// Local time = parent time + offset − start.
  virtual int SetCurrentTime(std::int32_t parent_time);
  virtual std::int32_t CompareTime(const Element& other) const;
  virtual int SetRange(std::int32_t start, std::int32_t length);
  virtual int SetStart(std::int32_t t);
  virtual std::int32_t GetStart() const;
  virtual int SetLength(std::int32_t length);
  virtual std::int32_t GetLength() const;
  virtual PageSurface* GetWorkspaceSurface();

  Element* Parent() const { return parent_; }
  void SetParent(Element* parent) { parent_ = parent; }
  Element* CapturedChild() const { return captured_child_; }
  void SetCapturedChild(Element* child) { captured_child_ = child; }
  const Rect& GetRect() const { return rect_; }
  void SetRect(const Rect& r) { rect_ = r; }
  std::int32_t CurrentTime() const { return current_time_; }
  std::int32_t Offset() const { return offset_; }
  bool Pending() const { return pending_ != 0; }
  void SetPending(bool on) { pending_ = on ? 1 : 0; }
  HostWindow* Window() const { return window_; }
  SurfaceManager* Surfaces() const { return surface_manager_; }
  Application* App() const { return application_; }
  void SetServices(SurfaceManager* surfaces, Application* application) {
    surface_manager_ = surfaces;
    application_ = application;
  }

 protected:
  /// The window whose mouse capture and cursor this element uses: its own, else the application's.
  HostWindow* HostFor(HostWindow* given) const;

  int icon_ = 0;
  int pending_ = 1;
  HostWindow* window_ = nullptr;
  Element* parent_ = nullptr;
  std::int32_t current_time_ = 0;
  std::int32_t start_ = 0;
  std::int32_t length_ = 10000;
  Rect rect_;
  Element* captured_child_ = nullptr;
  SurfaceManager* surface_manager_ = nullptr;
  Application* application_ = nullptr;
  std::int32_t offset_ = 0;
};

/// The element at the top of `e`'s parent chain (`e` itself when it has no parent).
Element* Top(Element* e);
/// Joins `child` to `parent`: parent pointer, the parent's time and services. Returns 0x80.
int AttachChild(Element* parent, Element* child);

/// A visible, skinnable item of a page, identified by its caption id.
class Control : public Element {
 public:
  /// Joins the control to its page; a missing service or id leaves it invalid and unregistered.
  virtual bool Attach(Element* parent, SurfaceManager* surfaces, Application* application, StringId caption,
                      StringId help);
  /// Opens the control's information menu.
  virtual int ShowInfo(HostWindow* window);

  int OnMouse(HostWindow* window, std::uint32_t message, int x, int y, WParam keys) override;
  /// The skin commands: text, pictures, colours, skin files.
  bool OnCommand(HostWindow* window, StringId command, int* out_flags) override;

  bool IsValid() const { return valid_; }
  StringId Caption() const { return caption_; }
  StringId Help() const { return help_; }
  StringId SkinPictureId() const { return skin_picture_; }
  int State() const { return state_; }
  void SetState(int state) { state_ = state; }

  /// Margins and default sizes that pages lay out their controls with.
  static constexpr int kMetrics[5] = {2, 10, 4, 20, 50};

 protected:
  /// Shows the skin menu and runs the choice; returns 0x80.
  int SkinMenu(HostWindow* window);

  bool valid_ = false;
  StringId caption_ = 0;
  StringId help_ = 0;
  StringId skin_picture_ = 0;
  int state_ = 0;
};

/// The items of the skin menu, in the order shown.
std::vector<StringId> SkinMenuCommands();

/// A control that holds other elements in a fixed order and routes mouse input to the deepest one.
class Panel : public Control {
 public:
  bool AddChild(Element* child) override;
  int OnMouse(HostWindow* window, std::uint32_t message, int x, int y, WParam keys) override;
  int Paint(PagePainter& painter) override;
  const std::vector<Element*>& Children() const { return children_; }

 private:
  std::vector<Element*> children_;  // not owned
};

/// The push button: 0 up, 1 down, 2 disabled. Sends its caption id to its parent as a command.
class PushButton : public Control {
 public:
  static constexpr int kUp = 0;
  static constexpr int kDown = 1;
  static constexpr int kDisabled = 2;

  int OnMouse(HostWindow* window, std::uint32_t message, int x, int y, WParam keys) override;
  int Paint(PagePainter& painter) override;
  /// The state drawn now (the pressed look while the pointer is held inside).
  int ShownState() const { return shown_state_; }
  bool Pressing() const { return pressing_; }

 private:
  int remembered_state_ = kUp;
  int shown_state_ = kUp;
  bool pressing_ = false;
};

}  // namespace corvex
