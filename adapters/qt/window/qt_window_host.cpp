#include "qt/window/qt_window_host.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>

#include <malloc.h>

#include "qt/controls/qt_edit_field.h"
#include "qt/controls/qt_popup_menu.h"
#include "qt/keys/key_code_map.h"

namespace tarsel {

namespace {

MouseButton ToButton(Qt::MouseButton b) {
  return b == Qt::RightButton ? MouseButton::Right : MouseButton::Left;
}

}  // namespace

SkinWidget::SkinWidget(QtWindowHost& host, WindowHandler& handler, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint), host_(host), handler_(handler) {
  // The whole client area comes from the frame: no background erase, no flicker.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

QImage* SkinWidget::PaintTarget() {
  // Only a paint pass that goes to the backing store itself, unshifted and with no painter open
  // on it; a grab or a render into another device goes through a frame of its own.
  QBackingStore* store = backingStore();
  QPoint offset;
  QPaintDevice* device = redirected(&offset);
  if (!store || !device || device != store->paintDevice() || !offset.isNull() || sharedPainter() ||
      device->paintingActive()) {
    return nullptr;
  }
  auto* image = dynamic_cast<QImage*>(device);
  // Opaque 32-bit pixels either way: the toolkit draws on RGB32 as on premultiplied ARGB32 with
  // every alpha at 0xFF, and every frame is opaque.
  if (!image ||
      (image->format() != QImage::Format_RGB32 &&
       image->format() != QImage::Format_ARGB32_Premultiplied) ||
      image->size() != size() || image->devicePixelRatio() != 1.0) {
    return nullptr;
  }
  return image;
}

bool SkinWidget::event(QEvent* event) {
  // A skin looks the same whether its window is active or not, and the toolkit would redraw the
  // whole window when it changes (the main window behind every dialog as the dialog opened, on the
  // way to its first frame). Only the child controls, which draw with the palette, are told.
  if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
    for (QObject* child : children()) {
      auto* control = qobject_cast<QWidget*>(child);
      if (control && control->isVisible() && !control->isWindow()) {
        QCoreApplication::sendEvent(control, event);
      }
    }
    return true;
  }
  return QWidget::event(event);
}

void SkinWidget::paintEvent(QPaintEvent* event) {
  // Straight into the backing store, with no second copy of the window's pixels, only when the
  // whole window is painted: the toolkit clips its painter (the text) to the part being painted,
  // and the pictures written around that painter would leave the labels outside the part missing
  // from the store, to show at its next whole flush (a caret blinking in an edit field paints
  // only its own part).
  if (frame_.isNull()) {
    const bool whole = QRegion(rect()).subtracted(event->region()).isEmpty();
    if (QImage* target = whole ? PaintTarget() : nullptr; target && host_.ComposeInto(*target)) {
      ++directPasses_;
      return;
    }
    frame_ = host_.Compose();
  }
  if (frame_.isNull()) return;
  {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, frame_);
  }
  // The backing store holds what was drawn; a later paint without a new frame composes one, which
  // costs less than keeping a second copy of the window's pixels.
  frame_ = QImage();
}

void SkinWidget::ReleaseBackingStore() {
  if (QBackingStore* store = backingStore()) store->resize(QSize(1, 1));
}

void SkinWidget::FollowPointer() {
  moveOffset_ = lastPointer_ - pos();
}

void SkinWidget::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton) return;
  lastPointer_ = e->globalPosition().toPoint();
  const QPoint p = e->position().toPoint();
  handler_.OnMouseDown(ToButton(e->button()), p.x(), p.y());
}

void SkinWidget::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton) return;
  // The release that ends a move belongs to the move, as it does under the window manager's
  // own move loop: it is no click.
  if (moveOffset_ && e->button() == Qt::LeftButton) {
    moveOffset_.reset();
    return;
  }
  const QPoint p = e->position().toPoint();
  handler_.OnMouseUp(ToButton(e->button()), p.x(), p.y());
}

void SkinWidget::mouseMoveEvent(QMouseEvent* e) {
  lastPointer_ = e->globalPosition().toPoint();
  if (moveOffset_) {
    if (e->buttons() & Qt::LeftButton) {
      move(lastPointer_ - *moveOffset_);
      return;
    }
    moveOffset_.reset();  // the release went elsewhere
  }
  const QPoint p = e->position().toPoint();
  handler_.OnMouseMove(p.x(), p.y(), (e->buttons() & Qt::LeftButton) != 0);
}

void SkinWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  // The second press still acts as a press, as it did before double clicks were reported.
  mousePressEvent(e);
  if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton) return;
  const QPoint p = e->position().toPoint();
  handler_.OnMouseDoubleClick(ToButton(e->button()), p.x(), p.y());
}

void SkinWidget::keyPressEvent(QKeyEvent* e) {
  if (const uint8_t vk = VirtualKeyFor(e->key(), e->nativeScanCode())) handler_.OnKeyDown(vk);
  QWidget::keyPressEvent(e);
}

void SkinWidget::wheelEvent(QWheelEvent* e) {
  const QPoint p = e->position().toPoint();
  handler_.OnMouseWheel(p.x(), p.y(), e->angleDelta().y());
  e->accept();
}

void SkinWidget::focusInEvent(QFocusEvent*) {
  // Nothing to redraw: the skin looks the same with or without the focus, and the toolkit's own
  // redraw came on the way to a dialog's first frame (the window behind it has the focus a moment).
}

void SkinWidget::focusOutEvent(QFocusEvent*) {
  moveOffset_.reset();
  handler_.OnFocusLost();
}

void SkinWidget::closeEvent(QCloseEvent* e) {
  if (handler_.OnCloseRequest()) {
    e->accept();
  } else {
    e->ignore();
  }
}

QtWindowHost::QtWindowHost(WindowHandler& handler, PictureCache& pictures, QtWindowHost* owner)
    : handler_(handler), pictures_(pictures), topLevel_(owner == nullptr) {
  widget_ = std::make_unique<SkinWidget>(*this, handler, owner ? &owner->Widget() : nullptr);
  sink_ = std::make_unique<QtMessageSink>(handler, *widget_);
  if (owner) widget_->setWindowModality(Qt::WindowModal);
}

QtWindowHost::~QtWindowHost() {
  sink_->Close();
  timers_.clear();
  if (modalLoop_) modalLoop_->exit(0);
}

void QtWindowHost::SetTitle(std::u16string_view title) {
  widget_->setWindowTitle(QString::fromUtf16(title.data(), static_cast<qsizetype>(title.size())));
}

std::optional<Size> QtWindowHost::SizeToBackground() {
  const SkinSource skin = handler_.Skin();
  const OpaquePicture* background = pictures_.Get(skin.folder, skin.background);
  if (!background) return std::nullopt;
  const Size size{background->width(), background->height()};
  Resize(size);
  return size;
}

void QtWindowHost::Resize(Size clientSize) {
  widget_->setFixedSize(clientSize.width, clientSize.height);
}

Size QtWindowHost::ClientSize() const {
  return {widget_->width(), widget_->height()};
}

Rect QtWindowHost::ScreenRect() const {
  const QPoint topLeft = widget_->mapToGlobal(QPoint(0, 0));
  return {topLeft.x(), topLeft.y(), topLeft.x() + widget_->width() - 1,
          topLeft.y() + widget_->height() - 1};
}

void QtWindowHost::Show(ShowState state) {
  switch (state) {
    case ShowState::Hidden:
      widget_->hide();
      // Hidden in the tray, the program may wait there all day: keep nothing it can make again.
      if (topLevel_) ReleaseCaches();
      break;
    case ShowState::Normal:
      widget_->showNormal();
      break;
    case ShowState::Minimised:
      widget_->showMinimized();
      break;
  }
}

ShowState QtWindowHost::State() const {
  if (!widget_->isVisible()) return ShowState::Hidden;
  return widget_->isMinimized() ? ShowState::Minimised : ShowState::Normal;
}

void QtWindowHost::BringToFront() {
  widget_->showNormal();
  widget_->raise();
  // A dialog open over the window disables it: in front of its dialog the window would take no
  // click and look frozen. The dialog comes in front of it, each dialog over the one that opened
  // it, and takes the focus.
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || modal == widget_.get()) {
    widget_->activateWindow();
    return;
  }
  std::vector<QWidget*> dialogs;
  for (QWidget* dialog = modal; dialog && dialog != widget_.get();
       dialog = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr) {
    dialogs.push_back(dialog);
  }
  for (auto dialog = dialogs.rbegin(); dialog != dialogs.rend(); ++dialog) {
    if ((*dialog)->isMinimized()) (*dialog)->showNormal();
    (*dialog)->raise();
  }
  modal->activateWindow();
}

QImage QtWindowHost::Compose() {
  const PictureCache::Pass pass(pictures_);
  const SkinSource skin = handler_.Skin();
  const OpaquePicture* background = pictures_.Get(skin.folder, skin.background);
  if (!background) return {};
  QImage frame = background->ToImage();
  PaintOnto(frame, skin.folder);
  return frame;
}

void QtWindowHost::PaintOnto(QImage& target, const std::string& folder) {
  {
    QtCanvas canvas(target, pictures_, folder, &texts_);
    handler_.OnPaint(canvas);
  }
  ++paintPasses_;
}

void QtWindowHost::ReleaseCaches() {
  widget_->SetFrame({});
  widget_->ReleaseBackingStore();
  texts_.Release();
  pictures_.Release();
  // The pictures were large blocks; hand the freed pages back to the system.
  malloc_trim(0);
}

bool QtWindowHost::ComposeInto(QImage& target) {
  const PictureCache::Pass pass(pictures_);
  const SkinSource skin = handler_.Skin();
  const OpaquePicture* background = pictures_.Get(skin.folder, skin.background);
  if (!background || background->size() != target.size() || target.depth() != 32) return false;
  background->CopyTo(target, QRect(QPoint(0, 0), background->size()), QPoint(0, 0), target.rect());
  PaintOnto(target, skin.folder);
  return true;
}

void QtWindowHost::Repaint() {
  // The next paint composes the frame; a hidden window's next paint comes when it shows again:
  // painting it now would only decode its pictures again. A missing background shows nothing
  // new there; the last frame stays.
  widget_->SetFrame({});
  if (widget_->isVisible()) widget_->update();
}

void QtWindowHost::SetCursor(CursorShape shape) {
  if (shape == CursorShape::Wait) {
    widget_->setCursor(Qt::WaitCursor);
  } else {
    widget_->unsetCursor();
  }
  // The cursor shows at once even when the caller blocks the event loop next.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtWindowHost::StartSystemMove() {
  QWindow* window = widget_->windowHandle();
  if (window && window->startSystemMove()) return;
  // Not every window manager (nor every platform plugin) offers the move request.
  widget_->FollowPointer();
}

void QtWindowHost::MoveTo(Point screenTopLeft) {
  widget_->move(screenTopLeft.x, screenTopLeft.y);
}

void QtWindowHost::StartTimer(int timerId, int intervalMs) {
  auto& timer = timers_[timerId];
  if (!timer) {
    timer = std::make_unique<QTimer>();
    // Never early: a coarse timer may fire 5 % before its time, and a rest is a lower bound.
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, widget_.get(),
                     [this, timerId] { handler_.OnTimer(timerId); });
  }
  timer->start(intervalMs);
}

void QtWindowHost::StopTimer(int timerId) {
  timers_.erase(timerId);
}

int QtWindowHost::RunModal() {
  // A window ended while it was being set up does not run at all.
  if (!endResult_) {
    QEventLoop loop;
    modalLoop_ = &loop;
    loop.exec();
    modalLoop_ = nullptr;
  }
  const int result = endResult_.value_or(0);
  endResult_.reset();
  return result;
}

void QtWindowHost::EndDialog(int result) {
  endResult_ = result;
  if (modalLoop_) modalLoop_->exit(result);
}

std::unique_ptr<EditField> QtWindowHost::CreateEditField(Rect clientRect,
                                                         const EditFieldOptions& options,
                                                         EditFieldListener& listener) {
  return std::make_unique<QtEditField>(*widget_, clientRect, options, listener);
}

MenuChoice QtWindowHost::RunPopupMenu(const std::vector<MenuItem>& items, Point screenPoint) {
  return RunQtPopupMenu(widget_.get(), items, QPoint(screenPoint.x, screenPoint.y));
}

std::unique_ptr<WindowHost> QtWindowFactory::CreateSkinnedWindow(WindowHandler& handler,
                                                                 WindowHost* owner) {
  return std::make_unique<QtWindowHost>(handler, pictures_, dynamic_cast<QtWindowHost*>(owner));
}

}  // namespace tarsel
