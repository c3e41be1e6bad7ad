// One client's conversation with the server, without the socket: the protocol version it agreed,
// its packets answered from the controller as last seen, and the lighting requests it made. Any
// packet that cannot be taken ends the conversation (the server closes that connection only).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "rgbsdk/controller_description.h"
#include "rgbsdk/packet.h"
#include "rgbsdk/requests.h"

namespace tarsel::rgbsdk {

// The controller the server offers: none while no keyboard is ready.
struct ControllerSnapshot {
  bool present = false;
  ControllerDescription controller;
};

// Largest payload a client may send: a whole frame of this controller is under 1 KiB, a mode
// under 200 bytes; names and the packets the server ignores are bounded by this too.
inline constexpr uint32_t kMaxRequestPayload = 64 * 1024;

class SdkConnection {
 public:
  explicit SdkConnection(uint32_t maxPayload = kMaxRequestPayload) : stream_(maxPayload) {}

  enum class Status : uint8_t {
    Drained,               // every whole packet received so far was handled
    NeedsFreshController,  // the next packet asks for the controller: get a fresh snapshot first
    Close,                 // bad input; see CloseReason()
  };

  // Takes received bytes; false when they cannot be packets (the connection must close).
  [[nodiscard]] bool Receive(std::span<const uint8_t> bytes);

  // Handles the packets received: answers go to `replies`, lighting requests to `requests`.
  // With freshController false, stops before a controller-data request (see the status).
  Status Handle(const ControllerSnapshot& snapshot, bool freshController,
                std::vector<uint8_t>& replies, std::vector<LightingRequest>& requests);

  uint32_t Version() const { return version_; }
  const std::string& ClientName() const { return clientName_; }
  std::string_view CloseReason() const { return closeReason_; }
  // A packet has begun and not ended.
  bool MidPacket() const { return stream_.MidPacket() || held_ != nullptr; }

 private:
  Status HandleOne(const Packet& packet, const ControllerSnapshot& snapshot,
                   std::vector<uint8_t>& replies, std::vector<LightingRequest>& requests);
  Status Fail(std::string_view reason);

  PacketStream stream_;
  std::unique_ptr<Packet> held_;  // a controller-data request waiting for a fresh snapshot
  uint32_t version_ = 0;          // 0 until the client says which it speaks
  std::string clientName_;
  std::string closeReason_;
};

// The packet every client gets when the keyboard leaves or returns.
std::vector<uint8_t> DeviceListUpdatedPacket();

}  // namespace tarsel::rgbsdk
