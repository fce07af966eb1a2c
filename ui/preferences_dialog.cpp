/*
 * Backs the preferences dialog with a model: PreferencesEditor turns the listed items of one group
 * into text lines, keeps a selection and an edit field, and applies each press to the items in
 * place. A copy of the group's items taken at construction is put back when the runner declines. A
 * group item opens a nested editor run by the same runner. The runner is installed for the whole
 * process, and EditPreferences writes the settings only after an accepted run.
 */
#include "ui/preferences_dialog.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/ids.h"
#include "app/message_box.h"

namespace corvex {

namespace {

/// "%06x" of a colour; a colour item that holds no colour shows nothing rather than "ffffffff".
std::string ColourHex(std::int32_t rgb) {
  if (rgb == kNoColour) return {};
  char buf[16];
  // Only the low 24 bits print, padded to six digits: 0x00FF8000 shows as "ff8000".
  std::snprintf(buf, sizeof buf, "%06x", static_cast<unsigned>(rgb) & 0xFFFFFFu);
  return buf;
}

PreferencesRunner& Installed() {
  static PreferencesRunner run;
  return run;
}

}  // namespace

std::string PrefLabel(const PrefItem& item) {
  if (item.flags & kPrefBuiltInLabel) {
    const char* text = BuiltInText(item.id);
    return text ? text : "";
  }
  return Text(item.id);
}

std::optional<std::string> PrefLineText(const PrefItem& item) {
  const std::string label = PrefLabel(item);
  switch (item.kind) {
    case PrefKind::kGroup: return label + " (group)";
    case PrefKind::kFlag: return label + (item.value ? " (X)" : " ()");
    case PrefKind::kColour: return label + " = \"" + ColourHex(item.value) + "\"";
    case PrefKind::kText: return label + " (" + std::to_string(item.id) + ") = \"" + item.text + "\"";
    case PrefKind::kPath:
      // A path without a file filter is left out of the list.
      if (item.filter.empty()) return std::nullopt;
      return label + " = \"" + item.text + "\"";
    // Numbers (the language) are changed by their own commands; the dialog lists them not.
    case PrefKind::kNumber:
    case PrefKind::kNumber2:
    case PrefKind::kHidden: return std::nullopt;
  }
  return std::nullopt;
}

std::string FitPrefText(const std::string& text) {
  // The text must fit kPrefTextSize bytes with room for the terminator.
  constexpr std::size_t kMax = kPrefTextSize - 1;
  if (text.size() <= kMax) return text;
  std::size_t n = kMax;
  // Back off continuation bytes so that the cut falls between two characters.
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0u) == 0x80u) --n;
  return text.substr(0, n);
}

PreferencesEditor::PreferencesEditor(PrefItem& group, std::vector<StringId> path, StringId caption, Dialogs& dialogs,
                                     PreferencesRunner run_nested)
    : group_(group),
      path_(std::move(path)),
      caption_(caption),
      dialogs_(dialogs),
      run_nested_(std::move(run_nested)),
      before_(group.items) {
  // The lines hold pointers into group_.items, so Fill runs again whenever those items change or
  // are replaced.
  Fill();
  Select(0);
}

std::string PreferencesEditor::Title() const {
  return Text(caption_ != 0 ? caption_ : kTextEditValues);
}

void PreferencesEditor::Fill() {
  lines_.clear();
  for (PrefItem& item : group_.items) {
    if (auto text = PrefLineText(item)) lines_.push_back(PrefLine{&item, std::move(*text)});
  }
}

void PreferencesEditor::Select(int line) {
  if (lines_.empty()) {
    selected_ = -1;
    field_.clear();
    return;
  }
  // An out-of-range line keeps the current selection and field.
  if (line < 0 || line >= static_cast<int>(lines_.size())) return;
  selected_ = line;
  const PrefItem& item = *lines_[static_cast<std::size_t>(line)].item;
  const std::string label = PrefLabel(item);
  switch (item.kind) {
    case PrefKind::kColour: field_ = label + " = (hex) " + ColourHex(item.value); break;
    case PrefKind::kText:
    case PrefKind::kPath: field_ = item.text; break;
    default: field_ = label; break;
  }
}

PrefItem* PreferencesEditor::SelectedItem() const {
  return selected_ < 0 ? nullptr : lines_[static_cast<std::size_t>(selected_)].item;
}

PrefButton PreferencesEditor::Button() const {
  const PrefItem* item = SelectedItem();
  if (!item) return PrefButton::kNone;
  // A flag shows the true check box; every other selected kind shows Change.
  return item->kind == PrefKind::kFlag ? PrefButton::kTrue : PrefButton::kChange;
}

bool PreferencesEditor::TrueChecked() const {
  const PrefItem* item = SelectedItem();
  return item && item->kind == PrefKind::kFlag && item->value != 0;
}

bool PreferencesEditor::FieldEditable() const {
  const PrefItem* item = SelectedItem();
  return item && item->kind == PrefKind::kText;
}

void PreferencesEditor::SetField(std::string text) {
  // Edits are ignored unless the selected item is a text item.
  if (FieldEditable()) field_ = std::move(text);
}

void PreferencesEditor::TakeField() {
  PrefItem* item = SelectedItem();
  if (!item) return;
  if (item->kind == PrefKind::kText) {
    item->text = FitPrefText(field_);
  }
}

void PreferencesEditor::Press() {
  PrefItem* item = SelectedItem();
  if (!item) return;
  switch (item->kind) {
    case PrefKind::kGroup: {
      std::vector<StringId> deeper = path_;
      deeper.push_back(item->id);
      // The nested editor works on the group item itself, its path extended by the item's id,
      // which is also its caption.
      PreferencesEditor nested(*item, std::move(deeper), item->id, dialogs_, run_nested_);
      nested.Run(run_nested_);
      break;
    }
    case PrefKind::kFlag: item->value = item->value ? 0 : 1; break;
    case PrefKind::kColour: {
      // The item holds 0x00RRGGBB and the chooser speaks 0x00BBGGRR: red and blue change places on the way in
      // and out. A colour that holds none starts the chooser at black.
      const std::uint32_t initial = item->value == kNoColour ? 0u : static_cast<std::uint32_t>(item->value);
      // A cancelled chooser leaves the colour as it was.
      if (auto chosen = dialogs_.ChooseColour(ExchangeRedBlue(initial))) {
        item->value = static_cast<std::int32_t>(ExchangeRedBlue(*chosen));
      }
      break;
    }
    case PrefKind::kPath: {
      FileRequest request;
      request.title = PrefLabel(*item);
      request.pattern = item->filter;
      request.path = item->text;
      // A chosen path is cut to size the same way as typed text.
      if (dialogs_.AskFile(request)) item->text = FitPrefText(request.path);
      break;
    }
    case PrefKind::kText: TakeField(); break;
    case PrefKind::kNumber:
    case PrefKind::kNumber2:
    case PrefKind::kHidden: break;
  }
  // The lines are rebuilt because a line's text shows the value just changed; the selection
  // returns to the same line.
  const int keep = selected_;
  Fill();
  Select(keep);
}

bool PreferencesEditor::Run(const PreferencesRunner& run) {
  // An accepted run still takes the field, so text typed without a press is kept.
  if (run && run(*this)) {
    TakeField();
    return true;
  }
  // Declined, or with no runner, the items return to the copy taken at construction and the lines
  // are rebuilt on them.
  group_.items = before_;
  Fill();
  Select(0);
  return false;
}

void InstallPreferencesDialog(PreferencesRunner run) {
  Installed() = std::move(run);
}

const PreferencesRunner& InstalledPreferencesDialog() {
  return Installed();
}

bool EditPreferences(GlobalSettings& settings, Dialogs& dialogs, const PreferencesRunner& run) {
  PrefItem& top = settings.Preferences();
  PreferencesEditor editor(top, {top.id}, kCmdPreferences, dialogs, run);
  if (!editor.Run(run)) return false;
  settings.WritePreferences(true);
  return true;
}

bool EditPreferences() {
  if (!Installed()) return false;
  return EditPreferences(Settings(), AppDialogs(), Installed());
}

}  // namespace corvex
