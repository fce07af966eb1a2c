// A dialog layer that answers from a queue and records every question: tests and headless runs.
#pragma once

#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace corvex {

/// What kind of question was asked.
enum class QuestionKind { kMessage, kFile, kText, kNumber, kMenu, kColour };

/// One recorded question.
struct Question {
  QuestionKind kind = QuestionKind::kMessage;
  std::string caption;  ///< message caption, dialog title
  std::string text;     ///< message text, prompt, file pattern
  MessageButtons buttons = MessageButtons::kOk;
  MessageIcon icon = MessageIcon::kNone;
  bool save = false;                ///< file dialogs
  std::string path;                 ///< file dialogs: the initial path
  std::vector<MenuItem> menu;       ///< menus: the items offered
};

/// A prepared answer; build one with the named constructors.
struct ScriptedAnswer {
  QuestionKind kind = QuestionKind::kMessage;
  bool cancel = false;
  MessageAnswer message = MessageAnswer::kOk;
  std::string text;  ///< file path or entered text
  double number = 0;
  int menu_id = 0;
  std::uint32_t colour = 0;

  static ScriptedAnswer Message(MessageAnswer a);
  static ScriptedAnswer File(std::string path);
  static ScriptedAnswer Text(std::string text);
  static ScriptedAnswer Number(double value);
  static ScriptedAnswer Menu(int id);
  static ScriptedAnswer Colour(std::uint32_t rgb);
  /// The cancelling answer to whatever question comes next.
  static ScriptedAnswer Cancel();
};

/// Answers questions from a queue; with the queue empty (or on a mismatch of kinds) it takes the
/// cancelling answer. With an echo stream, each question is printed there first.
class ScriptedDialogs : public Dialogs {
 public:
  explicit ScriptedDialogs(std::ostream* echo = nullptr) : echo_(echo) {}

  void Push(ScriptedAnswer a) { answers_.push_back(std::move(a)); }
  const std::vector<Question>& Asked() const { return asked_; }
  void ClearAsked() { asked_.clear(); }
  std::size_t Pending() const { return answers_.size(); }
  /// Questions that met an answer of another kind (a test script out of step).
  int Mismatches() const { return mismatches_; }

  MessageAnswer MessageBox(const std::string& caption, const std::string& text, MessageButtons buttons,
                           MessageIcon icon) override;
  bool AskFile(FileRequest& request) override;
  std::optional<std::string> AskText(const std::string& caption, const std::string& prompt,
                                     const std::string& initial) override;
  std::optional<double> AskNumber(const std::string& caption, const std::string& prompt, double initial,
                                  double minimum, double maximum) override;
  int PopupMenu(const std::vector<MenuItem>& items) override;
  std::optional<std::uint32_t> ChooseColour(std::uint32_t initial) override;

 private:
  /// Records `q` and returns the queued answer for it, or nullptr for the cancelling answer.
  const ScriptedAnswer* Take(Question q);

  std::ostream* echo_;
  std::deque<ScriptedAnswer> answers_;
  std::vector<Question> asked_;
  ScriptedAnswer current_;
  int mismatches_ = 0;
};

}  // namespace corvex
