/*
 * Keeps the SDK server in step with the settings file. Reload reads the file, or takes default
 * settings when no file is known, and Apply compares the result with the settings held. Layout and
 * frame-rate changes go to the lighting bridge, and the TCP server is stopped, kept or restarted.
 * The bridge is built once and outlives every server, and snapshots reach a server only while one
 * exists. The status file is written after each start attempt and removed whenever the server
 * stops, while a port it cannot listen on is told in the log and balloon once per port.
 */
#include "sdkserver/sdk_service.h"

#include <unistd.h>

#include <system_error>

#include "config/file_status.h"

namespace tarsel {

SdkService::SdkService(KeyboardOwner& owner, Clock& clock, SdkServiceHooks hooks)
    : owner_(owner), hooks_(std::move(hooks)) {
  // The publish callback reads server_ when it runs, so snapshots published while no server exists
  // are dropped. settings_ is still default here, so the bridge starts with the default layout and
  // rate until Apply passes others.
  bridge_ = std::make_unique<SdkLightingBridge>(
      owner, clock, hooks_.post, hooks_.schedule,
      [this](rgbsdk::ControllerSnapshot snapshot, uint64_t ticket) {
        if (server_) server_->Publish(std::move(snapshot), ticket);
      },
      SdkLightingBridge::Settings{settings_.directLayout, settings_.maxFramesPerSecond});
  // A client's change the keyboard did not take is said where the program says such things; the
  // owner keeps what was not confirmed to send again.
  bridge_->SetWriteObserver([this](const WriteResult& result, bool) {
    // Only these two statuses are logged; every other write result passes silently.
    if ((result.status == WriteStatus::NotConfirmed || result.status == WriteStatus::NoKeyboard) &&
        hooks_.log) {
      hooks_.log(result.status == WriteStatus::NoKeyboard
                     ? "an RGB program's change found no keyboard"
                     : "the keyboard did not confirm an RGB program's change");
    }
  });
  // Clients hear of the keyboard leaving and returning.
  owner_.WatchReady([this](bool) { bridge_->PublishNow(); });
}

SdkService::~SdkService() {
  // The server goes first because its thread calls into the bridge through the lighting port. The
  // ready watch is then cleared so the owner no longer calls a lambda that holds this.
  StopServer();
  owner_.WatchReady({});
}

void SdkService::Reload() {
  // Without a settings file the defaults apply; SetOn refuses in that case rather than writing
  // anywhere.
  Apply(hooks_.settingsFile.empty() ? rgbsdk::SdkServerSettings{}
                                    : rgbsdk::ReadSdkServerSettingsFile(hooks_.settingsFile));
}

std::optional<std::string> SdkService::SetOn(bool on) {
  if (hooks_.settingsFile.empty()) return "no settings file is known (set HOME or XDG_CONFIG_HOME)";
  // The file is written first and only then reloaded, so the running state follows what the file
  // holds. A failed write leaves the server as it was and returns its description.
  const FileStatus written = rgbsdk::WriteSdkServerSetting(
      hooks_.settingsFile, rgbsdk::kSdkServerKey, on ? "true" : "false");
  if (!written.ok()) return DescribeFileStatus(written);
  Reload();
  return std::nullopt;
}

void SdkService::Apply(const rgbsdk::SdkServerSettings& settings) {
  // before keeps the old values so only changed fields cause work: layout and rate go to the
  // bridge, and the port decides whether a running server restarts.
  const rgbsdk::SdkServerSettings before = settings_;
  settings_ = settings;
  if (settings.directLayout != before.directLayout ||
      settings.maxFramesPerSecond != before.maxFramesPerSecond) {
    bridge_->SetSettings({settings.directLayout, settings.maxFramesPerSecond});
  }
  if (!settings.enabled) {
    StopServer();
    toldInUse_.reset();
    return;
  }
  // Running on the port asked for: nothing to do. Otherwise (re)start; a port that was in use is
  // tried again whenever the file changes.
  if (server_ && server_->Running() && settings.port == before.port) return;
  StopServer();
  // The options are copied from the hooks for each start, so shortened test timeouts survive
  // restarts; only port and log are overridden.
  SdkTcpServerOptions options = hooks_.serverOptions;
  options.port = settings.port;
  options.log = hooks_.log;
  server_ = std::make_unique<SdkTcpServer>(*bridge_, options);
  const SdkListenResult started = server_->Start();
  if (started.status == SdkListenStatus::Listening) {
    toldInUse_.reset();
    // The bound port is written rather than settings.port, so a port of zero records the one the
    // system chose.
    WriteStatus(rgbsdk::SdkServerState::Listening, server_->Port(), {});
    bridge_->PublishNow();
    return;
  }
  // A server that did not listen is dropped, so Listening() is false and Port() is zero.
  server_.reset();
  const bool inUse = started.status == SdkListenStatus::PortInUse;
  WriteStatus(inUse ? rgbsdk::SdkServerState::PortInUse : rgbsdk::SdkServerState::Failed,
              settings.port, started.message);
  // The status file is written on every failure, but the log and balloon only for a port not told
  // last. Failing twice on 6742 tells once; a later failure on 6743 tells again.
  if (toldInUse_ == settings.port) return;
  toldInUse_ = settings.port;
  // Also where no tray shows balloons (many desktops have none): the log is the program's stderr.
  if (hooks_.log) {
    hooks_.log(inUse ? "port " + std::to_string(settings.port) +
                           " is in use by another program; RGB programs cannot connect (" +
                           started.message + ")"
                     : "the lighting cannot be shared on port " + std::to_string(settings.port) +
                           ": " + started.message);
  }
  if (!hooks_.balloon) return;
  std::u16string port;
  // The digits are ASCII, so widening each char to char16_t gives the same number.
  for (char c : std::to_string(settings.port)) port += static_cast<char16_t>(c);
  const std::u16string title = hooks_.chinese ? u"灯光共享" : u"Lighting sharing";
  const std::u16string text =
      inUse
          ? (hooks_.chinese
                 ? u"端口 " + port + u" 已被其他程序占用，RGB 程序无法连接。"
                 : u"Port " + port + u" is in use by another program; RGB programs cannot connect.")
          : (hooks_.chinese ? u"无法在端口 " + port + u" 上共享灯光。"
                            : u"The lighting cannot be shared on port " + port + u".");
  hooks_.balloon(title, text);
}

void SdkService::StopServer() {
  if (server_) server_->Stop();
  server_.reset();
  // The status file is removed even when no server was running.
  if (!hooks_.statusFile.empty()) {
    std::error_code error;
    std::filesystem::remove(hooks_.statusFile, error);
  }
}

void SdkService::WriteStatus(rgbsdk::SdkServerState state, uint16_t port,
                             const std::string& message) {
  if (hooks_.statusFile.empty()) return;
  // The process id goes into the status file with the state, port and message.
  const FileStatus written = rgbsdk::WriteSdkServerStatus(
      hooks_.statusFile, {state, port, static_cast<long>(getpid()), message});
  if (!written.ok() && hooks_.log) {
    hooks_.log("the SDK server's status file was not written: " + DescribeFileStatus(written));
  }
}

}  // namespace tarsel
