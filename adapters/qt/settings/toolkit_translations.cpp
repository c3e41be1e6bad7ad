/*
 * Only Chinese loads anything: the toolkit's zh_CN translation from its installed translations
 * folder, registered with the application and removed at destruction only when registration
 * succeeded.
 */
#include "qt/settings/toolkit_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace tarsel {

bool ToolkitTranslations::Install(Language language) {
  if (language != Language::Chinese) return true;
  if (!translator_.load(QStringLiteral("qtbase_zh_CN"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return false;
  }
  installed_ = QCoreApplication::installTranslator(&translator_);
  return installed_;
}

ToolkitTranslations::~ToolkitTranslations() {
  if (installed_) QCoreApplication::removeTranslator(&translator_);
}

}  // namespace tarsel
