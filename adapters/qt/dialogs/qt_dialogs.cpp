/*
 * Implements the port's standard dialogs with Qt's message box, colour dialog and file dialogs. A
 * dialog is parented on the owner's widget only when the owner is a QtWindowHost that is currently
 * visible; otherwise it stands alone. UTF-16 views become QStrings, file filters become Qt's
 * filter string joined by ";;", and each chooser reports cancelling as nullopt.
 */
#include "qt/dialogs/qt_dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <QUrl>

#include "qt/window/qt_window_host.h"

namespace tarsel {

namespace {

QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QWidget* OwnerWidget(WindowHost* owner) {
  // dynamic_cast gives null for a null owner or a host of another type, and the dialog then has no
  // parent.
  auto* host = dynamic_cast<QtWindowHost*>(owner);
  // A hidden owner would hide the dialog with it on some desktops; such a dialog stands alone.
  if (!host || !host->Widget().isVisible()) return nullptr;
  return &host->Widget();
}

// "Description (*.a *.b);;Other (*.c)". A description that already ends in its patterns in
// parentheses ("mp3 Files(*.mp3)") is shown as it is.
QString FilterString(const std::vector<FileFilter>& filters) {
  QStringList parts;
  for (const FileFilter& f : filters) {
    QStringList patterns;
    for (const std::string& p : f.patterns) patterns << QString::fromStdString(p);
    const QString description = ToQString(f.description);
    // For the patterns *.mp3 and *.wav the suffix is "(*.mp3 *.wav)": the description "Sound"
    // becomes "Sound (*.mp3 *.wav)", while "Sound(*.mp3 *.wav)" stays as given.
    const QString suffix = QStringLiteral("(%1)").arg(patterns.join(' '));
    parts << (description.endsWith(suffix) ? description
                                           : QStringLiteral("%1 %2").arg(description, suffix));
  }
  return parts.join(QStringLiteral(";;"));
}

std::optional<std::string> PathOrNone(const QString& path) {
  // An empty path is what Qt's pickers return on cancel.
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

}  // namespace

MessageBoxResult QtDialogs::ShowMessageBox(WindowHost* owner, std::u16string_view text,
                                           std::u16string_view caption, MessageBoxButtons buttons) {
  QMessageBox box(OwnerWidget(owner));
  // OkCancel asks a question; any other set of buttons is shown as a warning with Ok alone.
  box.setIcon(buttons == MessageBoxButtons::OkCancel ? QMessageBox::Question
                                                     : QMessageBox::Warning);
  // Without a caption, the application's display name titles the box.
  box.setWindowTitle(caption.empty() ? QApplication::applicationDisplayName() : ToQString(caption));
  box.setText(ToQString(text));
  if (buttons == MessageBoxButtons::OkCancel) {
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  // Any result other than Ok counts as Cancel.
  return box.exec() == QMessageBox::Ok ? MessageBoxResult::Ok : MessageBoxResult::Cancel;
}

std::optional<Rgb> QtDialogs::ChooseColour(WindowHost* owner, Rgb initial) {
  const QColor chosen =
      QColorDialog::getColor(QColor(initial.r, initial.g, initial.b), OwnerWidget(owner));
  // An invalid colour means the chooser was cancelled.
  if (!chosen.isValid()) return std::nullopt;
  return Rgb{static_cast<uint8_t>(chosen.red()), static_cast<uint8_t>(chosen.green()),
             static_cast<uint8_t>(chosen.blue())};
}

std::optional<std::string> QtDialogs::OpenFile(WindowHost* owner, std::u16string_view title,
                                               const std::vector<FileFilter>& filters,
                                               const std::string& startFolder) {
  return PathOrNone(QFileDialog::getOpenFileName(OwnerWidget(owner), ToQString(title),
                                                 QString::fromStdString(startFolder),
                                                 FilterString(filters)));
}

std::optional<std::string> QtDialogs::SaveFile(WindowHost* owner, std::u16string_view title,
                                               const std::vector<FileFilter>& filters,
                                               const std::string& startFolder,
                                               std::string_view defaultSuffix) {
  // A dialog object rather than the static helper, so that a default suffix can be set: a name
  // typed without an extension gets it appended.
  QFileDialog dialog(OwnerWidget(owner), ToQString(title), QString::fromStdString(startFolder),
                     FilterString(filters));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(
      QString::fromUtf8(defaultSuffix.data(), static_cast<qsizetype>(defaultSuffix.size())));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return PathOrNone(dialog.selectedFiles().front());
}

std::optional<std::string> QtDialogs::BrowseFolder(WindowHost* owner, std::u16string_view title,
                                                   const std::string& startFolder) {
  const QUrl chosen = QFileDialog::getExistingDirectoryUrl(
      OwnerWidget(owner), ToQString(title),
      QUrl::fromLocalFile(QString::fromStdString(startFolder)));
  // An empty URL means cancelled. A chosen place that is not local yields an empty string rather
  // than nullopt, so callers must tell the two apart.
  if (chosen.isEmpty()) return std::nullopt;
  // A place the desktop offers that is not a folder on disk (a network location) has no path.
  return chosen.isLocalFile() ? chosen.toLocalFile().toStdString() : std::string();
}

}  // namespace tarsel
