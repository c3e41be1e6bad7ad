// The toolkit's own texts (message box buttons, file and colour dialogs) in the UI language.
#pragma once

#include <QTranslator>

#include "config/language.h"

namespace tarsel {

class ToolkitTranslations {
 public:
  // Installs the toolkit's translation for the language on the running application. English
  // needs none. False when the translation is not installed on this machine (the toolkit's
  // English texts then stay); the caller tells the user where that matters.
  [[nodiscard]] bool Install(Language language);
  ~ToolkitTranslations();

 private:
  QTranslator translator_;
  bool installed_ = false;
};

}  // namespace tarsel
