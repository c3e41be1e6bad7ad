#include "qt/focus/qt_file_watch.h"

#include <QFileSystemWatcher>
#include <QString>
#include <system_error>

namespace tarsel {

QtFileWatch::QtFileWatch() = default;

QtFileWatch::~QtFileWatch() = default;

bool QtFileWatch::Watch(const std::vector<std::filesystem::path>& paths,
                        std::function<void()> onChange) {
  Stop();
  auto watcher = std::make_unique<QFileSystemWatcher>();
  QStringList files;
  bool any = false;
  for (const std::filesystem::path& path : paths) {
    std::error_code error;
    const QString name = QString::fromStdString(path.string());
    if (std::filesystem::is_directory(path, error)) {
      // Folders: an atomic save replaces the file, which a watch on the file alone would lose.
      any = watcher->addPath(name) || any;
    } else if (path.has_parent_path() && std::filesystem::is_directory(path.parent_path(), error)) {
      // A file as well: a folder's watch sees files come and go, not a file written in place
      // (as most editors save). It is watched again whenever it was replaced or made.
      files.push_back(name);
      if (std::filesystem::exists(path, error)) watcher->addPath(name);
      any = watcher->addPath(QString::fromStdString(path.parent_path().string())) || any;
    }
  }
  if (!any) return false;
  QFileSystemWatcher* const raw = watcher.get();
  const auto changed = [raw, files, onChange = std::move(onChange)](const QString&) {
    for (const QString& file : files) {
      std::error_code error;
      if (!raw->files().contains(file) && std::filesystem::exists(file.toStdString(), error)) {
        raw->addPath(file);
      }
    }
    onChange();
  };
  QObject::connect(raw, &QFileSystemWatcher::directoryChanged, changed);
  QObject::connect(raw, &QFileSystemWatcher::fileChanged, changed);
  watcher_ = std::move(watcher);
  return true;
}

void QtFileWatch::Stop() {
  watcher_.reset();
}

}  // namespace tarsel
