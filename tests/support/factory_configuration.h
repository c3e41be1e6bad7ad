// A keyboard in its factory state, as the initial read would leave the configuration: the
// simulator's factory settings, so that every fixture starts from the keyboard tests talk to.
#pragma once

#include "config/action_store.h"
#include "config/configuration.h"
#include "factory_settings.h"

namespace tarsel::testing {

// The factory block with no assignments; the saved copies equal the live ones.
inline void MakeFactoryConfiguration(Configuration& config) {
  config.block = FactorySettings();
  config.store = ActionStore{};
  ResetKeyCodes(config.store);
  config.TakeSavedBlockCopy();
  config.TakeSavedActionsCopy();
}

}  // namespace tarsel::testing
