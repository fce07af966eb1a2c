/*
 * Answers dialog questions from a queue of scripted answers instead of showing anything. Each
 * method builds a Question, and Take records it, can echo it to a stream, and pops the next
 * answer. A missing answer, a cancel or an answer of the wrong kind all count as the user
 * cancelling, and each method then returns its own fallback.
 */
#include "platform/scripted_dialogs.h"

#include <algorithm>

namespace corvex {

// Each factory sets the kind the answer must match and the one field that kind reads; the other
// fields keep their defaults.
ScriptedAnswer ScriptedAnswer::Message(MessageAnswer a) {
  ScriptedAnswer r;
  r.kind = QuestionKind::kMessage;
  r.message = a;
  return r;
}
ScriptedAnswer ScriptedAnswer::File(std::string path) {
  ScriptedAnswer r;
  r.kind = QuestionKind::kFile;
  r.text = std::move(path);
  return r;
}
ScriptedAnswer ScriptedAnswer::Text(std::string text) {
  ScriptedAnswer r;
  r.kind = QuestionKind::kText;
  r.text = std::move(text);
  return r;
}
ScriptedAnswer ScriptedAnswer::Number(double value) {
  ScriptedAnswer r;
  r.kind = QuestionKind::kNumber;
  r.number = value;
  return r;
}
ScriptedAnswer ScriptedAnswer::Menu(int id) {
  ScriptedAnswer r;
  r.kind = QuestionKind::kMenu;
  r.menu_id = id;
  return r;
}
ScriptedAnswer ScriptedAnswer::Colour(std::uint32_t rgb) {
  ScriptedAnswer r;
  r.kind = QuestionKind::kColour;
  r.colour = rgb;
  return r;
}
ScriptedAnswer ScriptedAnswer::Cancel() {
  ScriptedAnswer r;
  // Cancel leaves kind at its default, but Take checks cancel before kind, so it cancels a
  // question of any kind.
  r.cancel = true;
  return r;
}

namespace {
const char* KindName(QuestionKind k) {
  switch (k) {
    case QuestionKind::kMessage: return "message";
    case QuestionKind::kFile: return "file";
    case QuestionKind::kText: return "text";
    case QuestionKind::kNumber: return "number";
    case QuestionKind::kMenu: return "menu";
    case QuestionKind::kColour: return "colour";
  }
  return "?";
}

// Indents two spaces per level, starting at two: a top item gets 2 and its submenu items get 4.
void EchoMenu(std::ostream& out, const std::vector<MenuItem>& items, int depth) {
  for (const MenuItem& item : items) {
    out << std::string(static_cast<std::size_t>(depth + 1) * 2, ' ');
    if (item.IsSeparator()) {
      out << "----\n";
      continue;
    }
    out << item.id << ' ' << item.label << '\n';
    EchoMenu(out, item.submenu, depth + 1);
  }
}
}  // namespace

// Records every question, even when the queue is empty, so asked_ lists all questions in order. It
// returns null for an empty queue, a cancel or a kind mismatch, and only a mismatch is counted.
const ScriptedAnswer* ScriptedDialogs::Take(Question q) {
  if (echo_) {
    *echo_ << "corvex: " << KindName(q.kind) << " question";
    if (!q.caption.empty()) *echo_ << " [" << q.caption << "]";
    if (!q.text.empty()) *echo_ << ": " << q.text;
    *echo_ << " (cancelled)\n";
    if (q.kind == QuestionKind::kMenu) EchoMenu(*echo_, q.menu, 0);
  }
  // Read before q is moved into asked_.
  const QuestionKind kind = q.kind;
  asked_.push_back(std::move(q));
  if (answers_.empty()) return nullptr;
  // The answer is moved into current_, so the returned pointer stays valid until the next
  // question.
  current_ = std::move(answers_.front());
  answers_.pop_front();
  if (current_.cancel) return nullptr;
  if (current_.kind != kind) {
    ++mismatches_;
    return nullptr;
  }
  return &current_;
}

MessageAnswer ScriptedDialogs::MessageBox(const std::string& caption, const std::string& text,
                                          MessageButtons buttons, MessageIcon icon) {
  Question q;
  q.kind = QuestionKind::kMessage;
  q.caption = caption;
  q.text = text;
  q.buttons = buttons;
  q.icon = icon;
  if (const ScriptedAnswer* a = Take(std::move(q))) return a->message;
  // Without an answer the box gives its declining button: Ok alone gives kOk, yes/no gives kNo,
  // and a box with Cancel gives kCancel.
  switch (buttons) {
    case MessageButtons::kOk: return MessageAnswer::kOk;
    case MessageButtons::kYesNo: return MessageAnswer::kNo;
    case MessageButtons::kOkCancel:
    case MessageButtons::kYesNoCancel: return MessageAnswer::kCancel;
  }
  return MessageAnswer::kCancel;
}

bool ScriptedDialogs::AskFile(FileRequest& request) {
  Question q;
  q.kind = QuestionKind::kFile;
  q.caption = request.title;
  q.text = request.pattern;
  q.path = request.path;
  q.save = request.save;
  const ScriptedAnswer* a = Take(std::move(q));
  if (!a) return false;
  // request.path is replaced only when there is an answer; otherwise it is left unchanged.
  request.path = a->text;
  return true;
}

std::optional<std::string> ScriptedDialogs::AskText(const std::string& caption, const std::string& prompt,
                                                    const std::string& initial) {
  Question q;
  q.kind = QuestionKind::kText;
  q.caption = caption;
  q.text = prompt;
  // The initial text is recorded in the question's path field.
  q.path = initial;
  if (const ScriptedAnswer* a = Take(std::move(q))) return a->text;
  return std::nullopt;
}

std::optional<double> ScriptedDialogs::AskNumber(const std::string& caption, const std::string& prompt,
                                                 double /*initial*/, double minimum, double maximum) {
  Question q;
  q.kind = QuestionKind::kNumber;
  q.caption = caption;
  q.text = prompt;
  // The answer is clamped to the range, so 150 with a range of 0..100 gives 100. The initial value
  // is not recorded.
  if (const ScriptedAnswer* a = Take(std::move(q))) return std::clamp(a->number, minimum, maximum);
  return std::nullopt;
}

int ScriptedDialogs::PopupMenu(const std::vector<MenuItem>& items) {
  Question q;
  q.kind = QuestionKind::kMenu;
  q.menu = items;
  if (const ScriptedAnswer* a = Take(std::move(q))) return a->menu_id;
  // 0 stands for no choice.
  return 0;
}

std::optional<std::uint32_t> ScriptedDialogs::ChooseColour(std::uint32_t initial) {
  Question q;
  q.kind = QuestionKind::kColour;
  char buf[16];
  // The initial colour is recorded as six hex digits of its low 24 bits, so 0x12A0FF gives
  // "12a0ff". The answer is masked to 24 bits the same way.
  std::snprintf(buf, sizeof buf, "%06x", initial & 0xFFFFFFu);
  q.text = buf;
  if (const ScriptedAnswer* a = Take(std::move(q))) return a->colour & 0xFFFFFFu;
  return std::nullopt;
}

}  // namespace corvex
