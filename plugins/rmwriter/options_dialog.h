// The RealMedia options dialog: the audiences, single or multi rate, and the kinds of sound and pictures.
#pragma once

#include "realmedia_options.h"

namespace corvex::rm {

/// Shows "Real Media Options" modally over the active window, following the rules of
/// RealMediaOptionsRules. True when it ended with OK. The record keeps what the controls last said, even
/// after Cancel. Needs a QApplication.
bool RunOptionsDialog(RealMediaOptions& options);

}  // namespace corvex::rm
