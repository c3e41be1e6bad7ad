#include "qt/controls/qt_edit_field.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "qt/painting/text_layout_cache.h"

namespace tarsel {

namespace {

QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QColor ToQColor(Rgb c) {
  return QColor(c.r, c.g, c.b);
}

// The colour part of the way from a to b.
QColor Mixed(QColor a, QColor b, double part) {
  return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * part),
                          float(a.greenF() + (b.greenF() - a.greenF()) * part),
                          float(a.blueF() + (b.blueF() - a.blueF()) * part));
}

// A focus change made by a menu opening or closing is no focus change to the owner: a context
// menu over the edit must not end an in-place edit under it.
bool Reported(const QFocusEvent* event) {
  return event->reason() != Qt::PopupFocusReason;
}

}  // namespace

EditWidget::EditWidget(QtEditField& owner, QWidget& parent) : QLineEdit(&parent), owner_(&owner) {
  connect(this, &QLineEdit::textChanged, this, [this] {
    if (owner_) owner_->listener_.OnEditChanged(owner_->fieldId_);
  });
}

void EditWidget::keyReleaseEvent(QKeyEvent* event) {
  QLineEdit::keyReleaseEvent(event);
  if (!owner_ || event->isAutoRepeat() || isReadOnly()) return;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      owner_->listener_.OnEditEnter(owner_->fieldId_);
      break;
    case Qt::Key_Escape:
      owner_->listener_.OnEditEscape(owner_->fieldId_);
      break;
    default:
      break;
  }
}

void EditWidget::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (owner_ && Reported(event)) owner_->listener_.OnEditFocusGained(owner_->fieldId_);
}

void EditWidget::contextMenuEvent(QContextMenuEvent* event) {
  const QPoint client = mapToParent(event->pos());
  if (owner_ && owner_->listener_.OnEditContextMenu(owner_->fieldId_, {client.x(), client.y()})) {
    event->accept();
    return;
  }
  QLineEdit::contextMenuEvent(event);
}

void EditWidget::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (owner_ && Reported(event)) owner_->listener_.OnEditFocusLost(owner_->fieldId_);
}

QtEditField::QtEditField(QWidget& parent, Rect clientRect, const EditFieldOptions& options,
                         EditFieldListener& listener)
    : fieldId_(options.fieldId), listener_(listener), widget_(new EditWidget(*this, parent)) {
  widget_->setFrame(options.border);
  SetGeometry(clientRect);
  SetColours(options.textColour, options.background);
  SetFont(options.font);
  SetMaxLength(options.maxLength);
  SetDigitsOnly(options.digitsOnly);
  SetCentred(options.centred);
  widget_->show();
}

QtEditField::~QtEditField() {
  if (!widget_) return;  // the window went first and took its children with it
  widget_->Detach();
  // The window keeps the focus rather than Qt handing it to the next edit, which would tell that
  // edit's owner it was focused.
  if (widget_->hasFocus()) widget_->window()->setFocus(Qt::OtherFocusReason);
  widget_->hide();
  widget_->deleteLater();
}

void QtEditField::SetText(std::u16string_view text) {
  QString t = ToQString(text);
  // setText bypasses the validator, so the digits-only rule is applied here.
  if (widget_->validator()) t.remove(QRegularExpression(QStringLiteral("[^0-9]")));
  widget_->setText(t);  // cut at the maximum length by the line edit
}

std::u16string QtEditField::Text() const {
  const QString t = widget_->text();
  return {reinterpret_cast<const char16_t*>(t.utf16()), static_cast<std::size_t>(t.size())};
}

void QtEditField::SelectAll() {
  widget_->selectAll();
}

void QtEditField::MoveCaretToEnd() {
  widget_->end(false);
}

void QtEditField::SetFocus() {
  widget_->setFocus(Qt::OtherFocusReason);
}

bool QtEditField::HasFocus() const {
  return widget_->hasFocus();
}

void QtEditField::SetEnabled(bool enabled) {
  // As when hiding: the window, not another edit, takes the focus.
  if (!enabled && widget_->hasFocus()) widget_->window()->setFocus(Qt::OtherFocusReason);
  widget_->setEnabled(enabled);
}

bool QtEditField::IsEnabled() const {
  return widget_->isEnabled();
}

void QtEditField::SetVisible(bool visible) {
  if (!visible && widget_->hasFocus()) widget_->window()->setFocus(Qt::OtherFocusReason);
  widget_->setVisible(visible);
}

bool QtEditField::IsVisible() const {
  return widget_->isVisibleTo(widget_->parentWidget());
}

void QtEditField::SetGeometry(Rect r) {
  widget_->setGeometry(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
}

Rect QtEditField::Geometry() const {
  const QRect g = widget_->geometry();
  return {g.left(), g.top(), g.right(), g.bottom()};
}

void QtEditField::SetColours(Rgb text, std::optional<Rgb> background) {
  QPalette palette = widget_->palette();
  palette.setColor(QPalette::Text, ToQColor(text));
  palette.setBrush(QPalette::Base,
                   background ? QBrush(ToQColor(*background)) : QBrush(Qt::transparent));
  // A disabled field must look it, whatever colours it was given: its text fades halfway into
  // the fill and the fill turns greyer.
  const QColor grey(128, 128, 128);
  const QColor fill = background ? ToQColor(*background) : grey;
  palette.setColor(QPalette::Disabled, QPalette::Text, Mixed(ToQColor(text), fill, 0.5));
  if (background) {
    palette.setBrush(QPalette::Disabled, QPalette::Base, QBrush(Mixed(fill, grey, 0.25)));
  }
  widget_->setPalette(palette);
  widget_->setAutoFillBackground(false);
}

void QtEditField::SetFont(const TextStyle& font) {
  widget_->setFont(SkinFont(font.face, font.pixelHeight, font.weight));
}

void QtEditField::SetMaxLength(int maxLength) {
  // QLineEdit's own limit holds for typing, pasting, dropping and setText.
  widget_->setMaxLength(maxLength > 0 ? maxLength : 32767);
}

void QtEditField::SetDigitsOnly(bool digitsOnly) {
  if (digitsOnly == (widget_->validator() != nullptr)) return;
  if (digitsOnly) {
    // The validator refuses a typed or pasted text with any other character. The line edit's
    // child, so it goes with it.
    widget_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*")), widget_.data()));
  } else {
    auto* old = widget_->findChild<QRegularExpressionValidator*>();
    widget_->setValidator(nullptr);
    if (old) old->deleteLater();
  }
}

void QtEditField::SetCentred(bool centred) {
  widget_->setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
}

void QtEditField::SetKeyCapture(bool capture) {
  // Read-only keeps the focus and the shown text but lets no key, paste or drop change it.
  widget_->setReadOnly(capture);
}

bool QtEditField::KeyCapture() const {
  return widget_->isReadOnly();
}

}  // namespace tarsel
