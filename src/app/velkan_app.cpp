#include "app/velkan_app.h"

namespace tarsel {

CVelkanApp::CVelkanApp(AppServices& services, MainWindowDialogs dialogs)
    : services_(services), dialogs_(dialogs) {}

CVelkanApp::~CVelkanApp() {
  Close();
}

bool CVelkanApp::InitInstance() {
  if (!Open()) return false;
  host_->RunModal();
  Close();
  return false;
}

bool CVelkanApp::Open() {
  if (window_) return true;
  // The window does not exist yet when the guard is claimed; a request that arrives before it
  // does is dropped (the window shows itself at the end of start-up anyway).
  if (!services_.instanceGuard.Claim(kInstanceName, [this] {
        if (window_ && host_) window_->Activate();
      })) {
    secondInstance_ = true;
    return false;
  }
  window_ = std::make_unique<CVelkanDlg>(services_, *config_, *library_, dialogs_);
  host_ = services_.windows.CreateSkinnedWindow(*window_, nullptr);
  window_->Attach(*host_);
  window_->OnInitDialog();
  return true;
}

void CVelkanApp::Close() {
  if (!window_) return;
  window_->OnDestroy();
  host_.reset();
  window_.reset();
}

void CVelkanApp::RequestExit() {
  if (window_ && host_) window_->OnMessage(WM_COMMAND, kCommandTrayExit, 0);
}

}  // namespace tarsel
