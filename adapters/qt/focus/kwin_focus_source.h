// The focus source on KDE Plasma's Wayland session: a small KWin script, loaded over D-Bus,
// reports every activated window (its process and class) back to this program over D-Bus.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/focus_source.h"

namespace tarsel {

// Where the script reports to: this program's object and method on the session bus.
inline constexpr char kFocusObjectPath[] = "/com/brenmor/tarsel/Focus";
inline constexpr char kFocusInterface[] = "com.brenmor.tarsel.Focus";
inline constexpr char kKWinScriptName[] = "tarsel-follow-focus";

class KWinFocusSource final : public FocusSource {
 public:
  // scriptFolder is where the script file is written (the user's runtime folder).
  explicit KWinFocusSource(std::filesystem::path scriptFolder);
  ~KWinFocusSource() override;
  KWinFocusSource(const KWinFocusSource&) = delete;
  KWinFocusSource& operator=(const KWinFocusSource&) = delete;

  bool Start(std::function<void(const FocusedApp&)> onFocus) override;
  void Stop() override;
  std::u16string WhyUnavailable(bool chinese) const override;

  // The script KWin runs, reporting to the bus name given.
  static std::string Script(const std::string& busName);

 private:
  enum class Why : uint8_t { None, NotWayland, NoBus, NoKWin, ScriptRefused };
  class Receiver;

  std::filesystem::path scriptFolder_;
  std::unique_ptr<Receiver> receiver_;
  std::filesystem::path scriptFile_;
  Why why_ = Why::None;
};

}  // namespace tarsel
