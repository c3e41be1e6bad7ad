#include "qt/focus/qt_file_watch.h"

#include <QFileSystemWatcher>
#include <QString>
#include <system_error>

namespace tarsel {

QtFileWatch::QtFileWatch() = default;

QtFileWatch::~QtFileWatch() = default;

bool QtFileWatch::Watch(const std::vector<std::filesystem::path>& folders,
                        std::function<void()> onChange) {
  Stop();
  auto watcher = std::make_unique<QFileSystemWatcher>();
  bool any = false;
  for (const std::filesystem::path& folder : folders) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) continue;
    // Folders, not files: an atomic save replaces the file, which a watch on it would lose.
    any = watcher->addPath(QString::fromStdString(folder.string())) || any;
  }
  if (!any) return false;
  QObject::connect(watcher.get(), &QFileSystemWatcher::directoryChanged,
                   [onChange = std::move(onChange)](const QString&) { onChange(); });
  watcher_ = std::move(watcher);
  return true;
}

void QtFileWatch::Stop() {
  watcher_.reset();
}

}  // namespace tarsel
