// The SDK server as the running program has it: on or off, on which port, into which layout and
// how fast, as the settings file says, taken again whenever the file changes; a port in use is
// told once in the tray and in the status file, and nothing else changes. Lives on the UI thread.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "device/keyboard_owner.h"
#include "lighting/sdk_lighting_bridge.h"
#include "platform/clock.h"
#include "platform/sdk_sharing.h"
#include "rgbsdk/sdk_server_settings.h"
#include "rgbsdk/sdk_server_status.h"
#include "sdkserver/sdk_tcp_server.h"

namespace tarsel {

struct SdkServiceHooks {
  SdkLightingBridge::Post post;          // runs a task on the UI thread; any thread
  SdkLightingBridge::Schedule schedule;  // runs a task on the UI thread after a delay
  // Shows a tray balloon (title, text) in the window's language.
  std::function<void(const std::u16string&, const std::u16string&)> balloon;
  bool chinese = false;
  std::filesystem::path settingsFile;  // Brenmor.conf; empty: the server stays off
  std::filesystem::path statusFile;    // empty: none is kept
  // The server's refusals and closings, and a port it cannot listen on (told once).
  std::function<void(const std::string&)> log;
  // The server's options other than the port (tests shorten them).
  SdkTcpServerOptions serverOptions = {};
};

class SdkService final : public SdkSharing {
 public:
  // owner and clock must outlive the service.
  SdkService(KeyboardOwner& owner, Clock& clock, SdkServiceHooks hooks);
  ~SdkService() override;  // the server stops before the bridge goes
  SdkService(const SdkService&) = delete;
  SdkService& operator=(const SdkService&) = delete;

  // Reads the settings file and acts on what changed.
  void Reload();

  bool On() const override { return settings_.enabled; }
  std::optional<std::string> SetOn(bool on) override;

  bool Listening() const { return server_ && server_->Running(); }
  uint16_t Port() const { return server_ ? server_->Port() : 0; }
  const rgbsdk::SdkServerSettings& Settings() const { return settings_; }
  SdkLightingBridge& Bridge() { return *bridge_; }

 private:
  void Apply(const rgbsdk::SdkServerSettings& settings);
  void StopServer();
  void WriteStatus(rgbsdk::SdkServerState state, uint16_t port, const std::string& message);

  KeyboardOwner& owner_;
  SdkServiceHooks hooks_;
  std::unique_ptr<SdkLightingBridge> bridge_;
  std::unique_ptr<SdkTcpServer> server_;
  rgbsdk::SdkServerSettings settings_;
  // The port whose being in use was told; told again only for another port or after a success.
  std::optional<uint16_t> toldInUse_;
};

}  // namespace tarsel
