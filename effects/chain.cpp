/*
 * Builds the Add Effect menus from the catalogue and carries out the chain commands on a clip.
 * Each effect item's command is the effect type itself, so AddEffect passes the chosen value
 * straight to CreateEffect. Appending an effect and moving one happen between clip.Hold() and
 * clip.Release().
 */
#include "effects/chain.h"

#include "app/global_settings.h"
#include "app/ids.h"
#include "app/message_box.h"
#include "app/result_flags.h"
#include "effects/catalogue.h"
#include "model/clip.h"

namespace corvex {

namespace {

void AddEntries(std::vector<MenuItem>& menu, StringId submenu, bool video, bool root) {
  for (const CatalogueEntry& entry : EffectCatalogue()) {
    // Skips rows of the other catalogue (audio equal to video means the wrong kind) and rows of
    // other submenus. For the root it also skips rows not offered to the master chain.
    if (entry.audio == video || entry.submenu != submenu || (root && !entry.master)) continue;
    menu.emplace_back(entry.type, Text(entry.name));
  }
}

// The video submenus lying in `parent`, each holding its entries followed by its own nested submenus; an
// empty submenu is left out.
void AddSubmenus(std::vector<MenuItem>& menu, StringId parent, bool root) {
  for (const EffectSubmenu& submenu : kVideoEffectSubmenus) {
    if (submenu.parent != parent) continue;
    std::vector<MenuItem> items;
    AddEntries(items, submenu.heading, true, root);
    AddSubmenus(items, submenu.heading, root);
    if (!items.empty()) menu.emplace_back(submenu.heading, Text(submenu.heading), std::move(items));
  }
}

}  // namespace

// All audio rows sit at kMenuTopLevel, so the audio menu is a flat list. The video menu is the
// submenus, then a separator and the top-level video entries. Extra Output is the only top-level
// video row and it is kClipsOnly, so for the root neither the separator nor it appears.
std::vector<MenuItem> AddEffectMenu(bool video, bool root) {
  std::vector<MenuItem> menu;
  if (!video) {
    AddEntries(menu, kMenuTopLevel, false, root);
    return menu;
  }
  AddSubmenus(menu, kMenuTopLevel, root);
  std::vector<MenuItem> last;
  AddEntries(last, kMenuTopLevel, true, root);
  if (!last.empty()) {
    menu.emplace_back();
    for (MenuItem& item : last) menu.push_back(std::move(item));
  }
  return menu;
}

int AddEffect(Clip& clip, bool video) {
  const int count = clip.Effects(video).Count();
  // A full chain offers no menu at all.
  if (count >= kMaxEffects) return kResultRedraw;
  const int chosen = AppDialogs().PopupMenu(AddEffectMenu(video, clip.IsRoot()));
  // A chosen value of 0 adds nothing.
  if (chosen == 0) return kResultRedraw;
  // The audio flag is the inverse of video.
  std::unique_ptr<TimedObject> effect = CreateEffect(chosen, !video, &clip, clip.App(), clip.Surfaces());
  if (!effect) return kResultRedraw;
  AttachChild(&clip, effect.get());
  // The worker reads the chains without locks; it must be idle while one grows.
  clip.Hold();
  const bool added = clip.AppendEffect(video, std::move(effect));
  clip.Release();
  if (!added) return kResultRedraw;
  // The new effect sits at the old count, now the last index, and becomes the current one.
  clip.SelectEffect(video, count);
  clip.MoveRootTime(0);
  return kResultRedraw;
}

std::vector<MenuItem> EffectChainEntryMenu(int index, int count) {
  std::vector<MenuItem> menu;
  // Every command is its own label.
  auto add = [&menu](int command) { menu.emplace_back(command, Text(command)); };
  if (index > 0) {
    add(kCmdChainFirst);
    add(kCmdChainSooner);
  }
  // For count 1 neither pair is offered, which leaves only the separator and Delete.
  if (index < count - 1) {
    add(kCmdChainLater);
    add(kCmdChainLast);
  }
  menu.emplace_back();
  add(kCmdChainDelete);
  return menu;
}

int EffectChainMenu(Clip& clip, bool video, int index) {
  const int count = clip.Effects(video).Count();
  if (index < 0 || index >= count) return 0;
  clip.SelectEffect(video, index);
  int to = index;
  switch (AppDialogs().PopupMenu(EffectChainEntryMenu(index, count))) {
    case kCmdChainFirst: to = 0; break;
    case kCmdChainSooner: to = index - 1; break;
    case kCmdChainLater: to = index + 1; break;
    case kCmdChainLast: to = count - 1; break;
    case kCmdChainDelete: clip.DeleteEffect(video, index); return kResultRedraw | kResultInvalidate;
    default: return kResultRedraw;
  }
  // Rejects a target outside the chain or equal to the current place, so no hold is taken for a
  // move that changes nothing.
  if (to < 0 || to >= count || to == index) return kResultRedraw;
  clip.Hold();
  clip.MoveEffect(video, index, to);
  clip.Release();
  return kResultRedraw | kResultInvalidate;
}

}  // namespace corvex
