// tarsel-kbdsim: a simulated keyboard served on Unix sockets, or as a USB device through the
// kernel (--usb), found like a real one.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "kbdsim_options.h"
#include "press_client.h"
#include "sim_server.h"
#include "socket_protocol.h"
#include "tarsel_version.h"
#include "usb_server.h"

namespace {

// Printed by --help and -h.
constexpr char kUsage[] =
    "usage: tarsel-kbdsim [--usb] [--dir FOLDER] [--log FILE] [--page-delay-ms N] [--drop-acks]\n"
    "                     [--stall-after N] [--exit-after N]\n"
    "       tarsel-kbdsim press KEYCODE [--dir FOLDER]\n"
    "       tarsel-kbdsim unplug|plug [--dir FOLDER]\n"
    "       tarsel-kbdsim --help | --version\n"
    "\n"
    "A simulated Tarsel Gaming Keyboard on Unix sockets in $XDG_RUNTIME_DIR/tarsel/ (or FOLDER),\n"
    "found by tarsel and tarselctl like a real keyboard: starting it is plugging the keyboard in,\n"
    "stopping it (Ctrl+C) is unplugging it.\n"
    "  --usb               be a USB device 04d9:a1dd that the kernel's usbhid drives (root; loads\n"
    "                      libcomposite, usb_f_fs and dummy_hcd); only its control socket is in\n"
    "                      FOLDER\n"
    "  --log FILE          log every report received and sent to FILE\n"
    "  --page-delay-ms N   time per page sent to the host, default 1 (0 to 60000)\n"
    "  --drop-acks         store writes but never acknowledge them\n"
    "  --stall-after N     after N reports from the host, answer nothing more\n"
    "  --exit-after N      after N reports from the host, vanish at once\n"
    "  press KEYCODE       make the running simulator report a key (0 to 255, or 0x-hex)\n"
    "  unplug, plug        take the running USB simulator off the bus and back (also SIGUSR1,\n"
    "                      SIGUSR2)\n";

}  // namespace

int main(int argc, char** argv) {
  // Taken before the arguments are parsed and passed on to whichever server runs.
  const auto start = std::chrono::steady_clock::now();
  const std::vector<std::string> args(argv + 1, argv + argc);
  // --help and --version are honoured wherever they appear, before parsing, so "press 4 --help"
  // prints the usage instead of a parsing error.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("tarsel-kbdsim %s\n", tarsel::kTarselVersion);
      return 0;
    }
  }
  tarsel::KbdsimCommand command = tarsel::ParseKbdsimArguments(args);

  // Exit status 2 means a bad command line; 1 means a press or plug that no simulator carried out.
  if (const auto* error = std::get_if<tarsel::OptionsError>(&command)) {
    std::fprintf(stderr, "tarsel-kbdsim: %s\n", error->message.c_str());
    return 2;
  }
  if (const auto* press = std::get_if<tarsel::PressOptions>(&command)) {
    // An empty folder means no --dir was given, so the default discovery folder is used; the plug
    // branch does the same.
    const std::string folder =
        press->folder.empty() ? tarsel::simsocket::DefaultDiscoveryFolder() : press->folder;
    if (const auto problem = tarsel::PressOnRunningSimulator(folder, press->keyCode)) {
      std::fprintf(stderr, "tarsel-kbdsim: %s\n", problem->c_str());
      return 1;
    }
    return 0;
  }
  if (const auto* plug = std::get_if<tarsel::PlugOptions>(&command)) {
    const std::string folder =
        plug->folder.empty() ? tarsel::simsocket::DefaultDiscoveryFolder() : plug->folder;
    if (const auto problem = tarsel::PlugRunningSimulator(folder, plug->plug)) {
      std::fprintf(stderr, "tarsel-kbdsim: %s\n", problem->c_str());
      return 1;
    }
    return 0;
  }
  // By now the three other alternatives have returned, so the variant holds ServeOptions and
  // std::get cannot throw.
  auto serve = std::get<tarsel::ServeOptions>(std::move(command));
  // The value Run returns becomes the process's exit status, both for the USB server and for the
  // socket server below.
  if (serve.usb) {
    tarsel::usbsim::UsbServer server(std::move(serve), start);
    return server.Run();
  }
  tarsel::SimServer server(std::move(serve), start);
  return server.Run();
}
