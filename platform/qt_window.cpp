/*
 * Puts the program's main window on Qt Widgets. A QMainWindow frame holds a child widget that
 * shows the page picture, and both turn Qt events into window messages that go to one handler.
 * QtHostWindow owns the frame, the page surface and a map from the program's timer ids to Qt timer
 * ids. The widget and the frame call back into it through Send, which stops calling the handler
 * once the host is being destroyed. Menu shortcuts and key releases share a set of swallowed keys,
 * so a shortcut's key does not also act on the page. Termination signals only set a flag, which a
 * timer in the message loop turns into an ordinary close.
 */
#include "platform/qt_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcutEvent>
#include <QTimer>
#include <QTimerEvent>
#include <QUrl>
#include <QWidget>
#include <atomic>
#include <csignal>
#include <map>
#include <set>

namespace corvex {

namespace {

class QtHostWindow;

/// The widget that shows the page, below the menu bar; its area is the client area, and every event it gets
/// is handed to the window procedure.
class PageWidget : public QWidget {
 public:
  // Mouse tracking delivers moves with no button held, and strong focus lets the page take key
  // events. The opaque-paint attribute spares Qt clearing the background, since paintEvent covers
  // every pixel with the image or with black.
  explicit PageWidget(QtHostWindow* host) : host_(host) {
    setObjectName(QString::fromLatin1(kPageWidgetName));
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mouseMoveEvent(QMouseEvent* e) override { Mouse(0x0200, e); }
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  // Any drag carrying URLs is accepted here; dropEvent later keeps only local files and ignores a
  // drop that has none.
  void dragEnterEvent(QDragEnterEvent* e) override {
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
  }
  void dropEvent(QDropEvent* e) override;
  void timerEvent(QTimerEvent* e) override;

 private:
  void Mouse(std::uint32_t message, QMouseEvent* e);
  QtHostWindow* host_;
};

/// The top-level window: the menu bar, when there is one, above the page. Closing and activation belong to
/// the window as a whole, so they are taken here.
class MainFrame : public QMainWindow {
 public:
  explicit MainFrame(QtHostWindow* host) : host_(host) {}

  /// Watches the menu entries for the shortcut events that run them.
  bool eventFilter(QObject* watched, QEvent* e) override;

 protected:
  void changeEvent(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  QtHostWindow* host_;
};

/// A menu label as Qt shows it: a '&' of the text is meant as one, not as the mark of a mnemonic.
QString MenuLabel(const std::string& label) {
  // Each ampersand is doubled: "Save & Quit" becomes "Save && Quit", which Qt shows as "Save &
  // Quit" with no mnemonic.
  return QString::fromStdString(label).replace(QLatin1Char('&'), QLatin1String("&&"));
}

// Implements HostWindow on Qt. frame_ is declared before widget_, so the frame exists when the
// page widget is built in the initialiser list. After setCentralWidget, the frame deletes the
// widget when the frame is destroyed.
class QtHostWindow : public HostWindow {
 public:
  QtHostWindow(const std::string& title, const Rect& placement, MessageHandler handler)
      : handler_(std::move(handler)), frame_(this), widget_(new PageWidget(this)) {
    frame_.setCentralWidget(widget_);  // owned by the frame from here on
    frame_.setWindowTitle(QString::fromStdString(title));
    frame_.setGeometry(placement.left, placement.top, placement.Width(), placement.Height());
    // Lays the page out at once, so that the client area is right before the window is first shown.
    frame_.layout()->activate();
    // Sizes the surface to the laid-out widget, so the first Page() call finds it already
    // matching.
    page_.Resize(widget_->width(), widget_->height());
  }
  ~QtHostWindow() override {
    // Set first, so that an event the frame or widget delivers while members are torn down reaches
    // Send and is dropped instead of calling the handler.
    destroyed_ = true;
    for (auto& [id, qt_id] : timers_) widget_->killTimer(qt_id);
  }

  Rect ClientRect() const override { return Rect{0, 0, widget_->width(), widget_->height()}; }
  PageSurface& Page() override {
    // The surface follows the widget's size only when the page is asked for. paintEvent reads it
    // through CurrentPage, which never resizes it.
    if (page_.Width() != widget_->width() || page_.Height() != widget_->height()) {
      page_.Resize(widget_->width(), widget_->height());
    }
    return page_;
  }
  void Redraw() override { widget_->update(); }
  void UpdateNow() override {
    // Paints at once, then handles pending events other than user input, such as queued messages
    // and timers. Progress can show during a long operation without clicks or keys arriving in the
    // middle of it.
    widget_->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  void PostMessage(std::uint32_t message, WParam wparam, LParam lparam) override {
    // Queued on the widget: Send runs from the event loop after the current handler has returned,
    // as a posted message would.
    QMetaObject::invokeMethod(
        widget_, [this, message, wparam, lparam] { Send(message, wparam, lparam); }, Qt::QueuedConnection);
  }
  void SetCapture() override {
    // captured_ records the grab, so ReleaseCapture calls releaseMouse only after a grab made
    // here.
    widget_->grabMouse();
    captured_ = true;
  }
  void ReleaseCapture() override {
    if (captured_) widget_->releaseMouse();
    captured_ = false;
  }
  bool HasCapture() const override { return captured_; }
  void SetCursor(CursorShape shape) override {
    static const std::map<CursorShape, Qt::CursorShape> kShapes{{CursorShape::kArrow, Qt::ArrowCursor},
                                                                {CursorShape::kHorizontalResize, Qt::SizeHorCursor},
                                                                {CursorShape::kVerticalResize, Qt::SizeVerCursor},
                                                                {CursorShape::kFourWay, Qt::SizeAllCursor},
                                                                {CursorShape::kPick, Qt::CrossCursor},
                                                                {CursorShape::kWait, Qt::WaitCursor},
                                                                {CursorShape::kHand, Qt::PointingHandCursor}};
    // at() throws std::out_of_range for a shape missing from the table.
    widget_->setCursor(kShapes.at(shape));
  }
  bool StartTimer(int id, int period_ms) override {
    // Restarting an id replaces its Qt timer rather than leaving two running. Qt returns 0 when it
    // cannot start one, and the id is then left with no timer.
    StopTimer(id);
    const int qt_id = widget_->startTimer(period_ms);
    if (qt_id == 0) return false;
    timers_[id] = qt_id;
    return true;
  }
  void StopTimer(int id) override {
    const auto it = timers_.find(id);
    if (it == timers_.end()) return;
    widget_->killTimer(it->second);
    timers_.erase(it);
  }
  void PostQuit(int code) override {
    // Kept because exit does nothing while no event loop runs; RunQtMessageLoop returns this code
    // when the window is already gone by then.
    quit_code_ = code;
    QCoreApplication::exit(code);
  }
  bool IsMinimised() const override { return frame_.isMinimized(); }
  Point CursorClientPos() const override {
    const QPoint p = widget_->mapFromGlobal(QCursor::pos());
    return Point{p.x(), p.y()};
  }
  void ShowMaximised() override {
    frame_.showMaximized();
    Activate();
  }
  void ShowNormal() override {
    frame_.showNormal();
    Activate();
  }
  WindowPlacement Placement() const override {
    // The normal geometry is the unmaximised one, so a maximised window reports the size it
    // restores to. Position and size become edges: (100, 50) with 800 × 600 gives {100, 50, 900,
    // 650}.
    const QRect g = frame_.normalGeometry();
    if (g.isEmpty()) return WindowPlacement{};
    return WindowPlacement{Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()}, frame_.isMaximized()};
  }
  void SetMenuBar(const std::vector<MenuItem>& menus) override {
    QMenuBar* bar = frame_.menuBar();
    bar->clear();
    for (const MenuItem& menu : menus) {
      // A top-level entry with no submenu has no place on the bar and is skipped.
      if (menu.submenu.empty()) continue;
      AddEntries(*bar->addMenu(MenuLabel(menu.label)), menu.submenu);
    }
    // Lays out again at once, so the page widget is resized below the new bar now rather than on a
    // later pass of the event loop.
    frame_.layout()->activate();
  }
  // Goes through closeEvent, which sends WM_DESTROY only once.
  void Destroy() override { frame_.close(); }
  std::string Title() const override { return frame_.windowTitle().toStdString(); }
  // The top-level frame is the handle; const_cast is needed because the accessor is const.
  void* NativeHandle() const override { return const_cast<QWidget*>(static_cast<const QWidget*>(&frame_)); }
  void SetUserData(void* data) override { user_data_ = data; }
  void* UserData() const override { return user_data_; }

  LParam Send(std::uint32_t message, WParam wparam, LParam lparam) {
    // Returns 0 without calling the handler when there is none or when the host is being
    // destroyed.
    if (destroyed_ || !handler_) return 0;
    return handler_(*this, message, wparam, lparam);
  }
  // Linear search over the timers; gives 0 when the Qt id is not in the map, and timerEvent
  // ignores 0.
  int TimerIdFor(int qt_id) const {
    for (const auto& [id, q] : timers_) {
      if (q == qt_id) return id;
    }
    return 0;
  }
  const PageSurface& CurrentPage() const { return page_; }
  /// A menu shortcut ran on the press of `qt_key`; its release is no key of the page.
  void SwallowRelease(int qt_key) { swallowed_keys_.insert(qt_key); }
  /// A press of `qt_key` reached the page, so its release belongs to the page again.
  void ForgetSwallowed(int qt_key) { swallowed_keys_.erase(qt_key); }
  /// True (once) when the release of `qt_key` ends a press that ran a menu shortcut.
  bool TakeSwallowed(int qt_key) { return swallowed_keys_.erase(qt_key) != 0; }
  // window_destroyed_ means WM_DESTROY has been sent, whereas destroyed_ means the C++ object
  // itself is being torn down.
  bool WindowDestroyed() const { return window_destroyed_; }
  void MarkDestroyed() { window_destroyed_ = true; }
  int QuitCode() const { return quit_code_; }

 private:
  void Activate() {
    // Raises and activates the frame, then focuses the page so keys reach it after a show.
    frame_.raise();
    frame_.activateWindow();
    widget_->setFocus();
  }
  // Builds the entries recursively: separators, nested submenus and command actions in the given
  // order.
  void AddEntries(QMenu& menu, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
      if (item.IsSeparator()) {
        menu.addSeparator();
      } else if (!item.submenu.empty()) {
        AddEntries(*menu.addMenu(MenuLabel(item.label)), item.submenu);
      } else {
        QAction* action = menu.addAction(MenuLabel(item.label));
        // The command id rides in the action's data. Only checked items are made checkable, so an
        // unchecked item shows no tick box.
        action->setData(item.id);
        action->setEnabled(item.enabled);
        if (item.checked) {
          action->setCheckable(true);
          action->setChecked(true);
        }
        if (!item.shortcut.empty()) {
          action->setShortcut(QKeySequence(QString::fromStdString(item.shortcut), QKeySequence::PortableText));
          // The frame filters this action's events, so a shortcut press is recorded and the key's
          // release is later swallowed.
          action->installEventFilter(&frame_);
        }
        const int id = item.id;
        // Posted, as the menu of a window always did: the menu closes before the command runs its dialogs.
        QObject::connect(action, &QAction::triggered, widget_,
                         [this, id] { PostMessage(WM_COMMAND, MakeWParam(static_cast<unsigned>(id), 0), 0); });
      }
    }
  }

  MessageHandler handler_;
  MainFrame frame_;
  PageWidget* widget_;  // owned by frame_
  PageSurface page_;
  std::map<int, int> timers_;
  std::set<int> swallowed_keys_;
  void* user_data_ = nullptr;
  bool captured_ = false;
  bool destroyed_ = false;
  bool window_destroyed_ = false;
  int quit_code_ = 0;
};

// Builds the MK_ mask of held buttons and modifiers that mouse messages carry in wparam.
WParam KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  WParam k = 0;
  if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
  if (buttons & Qt::RightButton) k |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) k |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) k |= MK_SHIFT;
  if (mods & Qt::ControlModifier) k |= MK_CONTROL;
  return k;
}

void PageWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const PageSurface& page = host_->CurrentPage();
  // With no pixel buffer, black fills the whole widget, as the opaque-paint attribute requires.
  if (!page.Bits()) {
    p.fillRect(rect(), Qt::black);
    return;
  }
  // Wraps the page's pixels in place using the surface's own row pitch; drawImage scales the image
  // to the widget if their sizes differ.
  const QImage image(page.Bits(), page.Width(), page.Height(), page.BytePitch(), QImage::Format_ARGB32);
  // The page is opaque in intent; drawing it as RGB32 keeps stray alpha from showing the desktop through.
  p.drawImage(rect(), image.convertToFormat(QImage::Format_RGB32));
}

void PageWidget::resizeEvent(QResizeEvent*) {
  const QWidget* frame = window();
  // The frame's state picks the size kind, and the widget's new size is packed with MakeLParam.
  const WParam kind = frame->isMinimized() ? SIZE_MINIMIZED : frame->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
  host_->Send(WM_SIZE, kind, MakeLParam(width(), height()));
}

void MainFrame::changeEvent(QEvent* e) {
  if (e->type() == QEvent::ActivationChange) {
    // The second part of wparam carries whether the frame is minimised.
    const unsigned state = isActiveWindow() ? WA_ACTIVE : WA_INACTIVE;
    host_->Send(WM_ACTIVATE, MakeWParam(state, isMinimized() ? 1u : 0u), 0);
  } else if (e->type() == QEvent::WindowStateChange && isMinimized()) {
    host_->Send(WM_SIZE, SIZE_MINIMIZED, 0);
  }
  QMainWindow::changeEvent(e);
}

bool MainFrame::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::Shortcut) {
    const QKeySequence keys = static_cast<QShortcutEvent*>(e)->key();
    // Records the last key of the sequence, such as Q for Ctrl+Q, as the key whose release
    // keyReleaseEvent must drop.
    if (!keys.isEmpty()) host_->SwallowRelease(keys[keys.count() - 1].key());
  }
  return QMainWindow::eventFilter(watched, e);
}

void PageWidget::Mouse(std::uint32_t message, QMouseEvent* e) {
  // Position in widget (client) coordinates, rounded to a whole pixel.
  const QPoint p = e->position().toPoint();
  host_->Send(message, KeyFlags(e->buttons(), e->modifiers()), MakeLParam(p.x(), p.y()));
}

void PageWidget::mousePressEvent(QMouseEvent* e) {
  // Only the left and right buttons give messages; the middle button shows up only in the flags of
  // other messages.
  if (e->button() == Qt::LeftButton) Mouse(WM_LBUTTONDOWN, e);
  if (e->button() == Qt::RightButton) Mouse(WM_RBUTTONDOWN, e);
}

void PageWidget::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) Mouse(WM_LBUTTONUP, e);
  if (e->button() == Qt::RightButton) Mouse(WM_RBUTTONUP, e);
}

void PageWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) Mouse(WM_LBUTTONDBLCLK, e);
  // A right double click comes through as one more right press.
  if (e->button() == Qt::RightButton) Mouse(WM_RBUTTONDOWN, e);
}

void PageWidget::keyPressEvent(QKeyEvent* e) {
  // A press that reached the page makes its release count again, clearing any swallow left over
  // from a shortcut. No key-down message is sent, because the page acts on releases.
  host_->ForgetSwallowed(e->key());
  QWidget::keyPressEvent(e);
}

void PageWidget::keyReleaseEvent(QKeyEvent* e) {
  // Auto-repeat releases are dropped, so a held key gives a single WM_KEYUP.
  if (e->isAutoRepeat()) return;
  // A key whose press ran a menu entry has done its work; the page acts on releases and must not act again.
  if (host_->TakeSwallowed(e->key())) return;
  const WParam vk = VirtualKeyFromQt(e->key(), (e->modifiers() & Qt::KeypadModifier) != 0);
  if (vk != 0) host_->Send(WM_KEYUP, vk, 0);
}

void PageWidget::dropEvent(QDropEvent* e) {
  // The list lives on this stack frame; the handler gets its address and can use it only during
  // Send.
  DropList drop;
  for (const QUrl& url : e->mimeData()->urls()) {
    if (url.isLocalFile()) drop.paths.push_back(url.toLocalFile().toStdString());
  }
  // A drop with no local file is neither accepted nor passed on.
  if (drop.paths.empty()) return;
  e->acceptProposedAction();
  host_->Send(WM_DROPFILES, reinterpret_cast<WParam>(&drop), 0);
}

void PageWidget::timerEvent(QTimerEvent* e) {
  const int id = host_->TimerIdFor(e->timerId());
  if (id != 0) host_->Send(WM_TIMER, static_cast<WParam>(id), 0);
}

void MainFrame::closeEvent(QCloseEvent* e) {
  // A close may come from the close box, from Destroy or from a stop request. The flag lets only
  // the first one send WM_DESTROY, and the close is always accepted.
  if (!host_->WindowDestroyed()) {
    host_->MarkDestroyed();
    host_->Send(WM_DESTROY, 0, 0);
  }
  e->accept();
}

}  // namespace

WParam VirtualKeyFromQt(int qt_key, bool keypad) {
  // Keypad digits are checked first because they share Qt codes with the top-row digits. Key_5
  // with the keypad flag gives VK_NUMPAD0 + 5; without the flag it gives VK_0 + 5.
  if (keypad && qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return VK_NUMPAD0 + static_cast<WParam>(qt_key - Qt::Key_0);
  if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return VK_0 + static_cast<WParam>(qt_key - Qt::Key_0);
  // Letters and F1 to F12 are contiguous in both codings, so an offset maps them.
  if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return VK_A + static_cast<WParam>(qt_key - Qt::Key_A);
  if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F12) return VK_F1 + static_cast<WParam>(qt_key - Qt::Key_F1);
  switch (qt_key) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    // Plus, minus, slash and period give different codes for the keypad and the main keyboard,
    // while the asterisk always gives VK_MULTIPLY.
    case Qt::Key_Plus: return keypad ? VK_ADD : 0xBB;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : 0xBD;
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Slash: return keypad ? VK_DIVIDE : 0xBF;
    case Qt::Key_Period: return keypad ? VK_DECIMAL : 0xBE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    // Any other key gives 0, and keyReleaseEvent then sends nothing.
    default: return 0;
  }
}

namespace {
// Set by the signal handler, which does nothing else; the event loop's poll timer reads the flag
// and clears it.
std::atomic<bool> g_stop_requested{false};
extern "C" void RequestStop(int) {
  g_stop_requested.store(true);
}
/// A termination request (logout, kill) is remembered from the moment a window exists, so one that comes
/// while the program still starts up closes the window as soon as the message loop runs.
void CatchStopRequests() {
  std::signal(SIGTERM, RequestStop);
  std::signal(SIGINT, RequestStop);
}
}  // namespace

std::unique_ptr<HostWindow> CreateQtWindow(const std::string& title, const Rect& placement, MessageHandler handler) {
  CatchStopRequests();
  return std::make_unique<QtHostWindow>(title, placement, std::move(handler));
}

Rect QtDesktopRect() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return Rect{0, 0, 1024, 768};
  const QRect g = screen->geometry();
  return Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

int RunQtMessageLoop(HostWindow& window) {
  // The cast is unchecked, so the window must come from CreateQtWindow.
  auto& host = static_cast<QtHostWindow&>(window);
  // If the window was closed before the loop starts, there is nothing to run, and the stored quit
  // code is returned.
  if (host.WindowDestroyed()) return host.QuitCode();
  // A termination request (logout, kill) closes the window the ordinary way, so everything is torn down
  // as after a click on the close box.
  CatchStopRequests();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&host] {
    // exchange clears the flag, so each request closes the window once. The flag is checked every
    // 100 ms from the event loop, not in the signal handler.
    if (g_stop_requested.exchange(false)) host.Destroy();
  });
  poll.start(100);
  const int code = QApplication::exec();
  // Default handling is restored after the loop, so a later signal ends the program as usual.
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
  return code;
}

}  // namespace corvex
