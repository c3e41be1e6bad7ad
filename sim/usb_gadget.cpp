/*
 * Builds, binds and tears down a configfs USB gadget on the kernel's dummy device controller, with
 * one FunctionFS function mounted at a per-process folder. Create loads the modules it needs,
 * mounts configfs, clears the gadgets of dead simulators, then makes the gadget's folders, writes
 * its attributes, links the function into configuration c.1 and mounts FunctionFS. Plug and Unplug
 * bind and unbind the gadget through its UDC attribute, using gadget_ and controller_ as Create
 * set them. Remove undoes what made_, linked_, mounted_ and plugged_ record, in reverse; it runs
 * from the destructor and from Create's failures once folders are being made.
 */
#include "usb_gadget.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tarsel::usbsim {
namespace {

constexpr char kConfigfs[] = "/sys/kernel/config";
constexpr char kGadgets[] = "/sys/kernel/config/usb_gadget";
constexpr char kControllers[] = "/sys/class/udc";
// Gadget folders and mount points are this prefix plus the pid, which RemoveStaleGadgets parses
// back.
constexpr char kGadgetPrefix[] = "tarsel-kbdsim-";
constexpr char kFunctionPrefix[] = "tarsel";

bool Exists(const std::string& path) {
  // lstat, so a dangling symlink also counts as present.
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A configfs attribute takes its value in one write.
bool WriteAttribute(const std::string& path, const std::string& value) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t written = write(fd, value.data(), value.size());
  // errno is kept across close so fail and Plug's EBUSY check see the write's error; a short write
  // counts as failure.
  const int error = errno;
  close(fd);
  errno = error;
  return written == static_cast<ssize_t>(value.size());
}

bool MountedAt(const std::string& point, const std::string& type) {
  std::istringstream mounts(ReadWhole("/proc/mounts"));
  std::string source, target, fsType, rest;
  // getline takes the rest of each line, so every turn reads one whole mount entry.
  while (mounts >> source >> target >> fsType && std::getline(mounts, rest)) {
    if (target == point && fsType == type) return true;
  }
  return false;
}

// The file system itself is registered only once a function instance exists; before that the
// module's presence (or FunctionFS built in, already registered) is what tells.
bool FunctionFsKnown() {
  // The tab and newline make the name match only as a whole field of a /proc/filesystems line.
  return Exists("/sys/module/usb_f_fs") ||
         ReadWhole("/proc/filesystems").find("\tfunctionfs\n") != std::string::npos;
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    // Skips dot-names, . and .. among them; sorting gives callers a fixed order, and a missing
    // folder gives an empty list.
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::string DummyController() {
  // The first dummy_udc controller in sorted order; empty when none is registered.
  for (const std::string& name : Entries(kControllers)) {
    if (name.rfind("dummy_udc", 0) == 0) return name;
  }
  return {};
}

// Runs modprobe quietly; returns why it failed, or nullopt.
std::optional<std::string> Modprobe(const std::string& module) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string name = "modprobe", quiet = "-q", argument = module;
  char* argv[] = {name.data(), quiet.data(), argument.data(), nullptr};
  pid_t pid = -1;
  // Starting at ENOENT lets the PATH search below run when neither fixed path exists; any other
  // result, success or error, ends the search.
  int spawned = ENOENT;
  // sudo and minimal environments may leave /sbin out of PATH.
  for (const char* program : {"/usr/sbin/modprobe", "/sbin/modprobe"}) {
    spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    if (spawned != ENOENT) break;
  }
  if (spawned == ENOENT) spawned = posix_spawnp(&pid, "modprobe", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::string("modprobe cannot run: ") + std::strerror(spawned);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Only a normal exit with status 0 is success; a kill by a signal reports a failure.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
  return "modprobe " + module + " failed";
}

// Tears down what a gadget folder holds, deepest first; missing parts are skipped.
void RemoveGadgetFolder(const std::string& gadget) {
  // Unbinds first, then removes config symlinks before the function folders they point to and each
  // strings folder before its parent; errors are ignored, so a half-built gadget is removed as far
  // as it goes.
  WriteAttribute(gadget + "/UDC", "\n");
  for (const std::string& config : Entries(gadget + "/configs")) {
    const std::string folder = gadget + "/configs/" + config;
    for (const std::string& entry : Entries(folder)) {
      struct stat info {};
      if (lstat((folder + "/" + entry).c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        unlink((folder + "/" + entry).c_str());
      }
    }
    for (const std::string& language : Entries(folder + "/strings")) {
      rmdir((folder + "/strings/" + language).c_str());
    }
    rmdir(folder.c_str());
  }
  for (const std::string& function : Entries(gadget + "/functions")) {
    rmdir((gadget + "/functions/" + function).c_str());
  }
  for (const std::string& language : Entries(gadget + "/strings")) {
    rmdir((gadget + "/strings/" + language).c_str());
  }
  rmdir(gadget.c_str());
}

std::string MountPointFor(pid_t pid) {
  // The same rule finds a dead process's mount point again: pid 4321 gives /run/tarsel-kbdsim-4321
  // when /run exists.
  const std::string base = Exists("/run") ? "/run" : "/tmp";
  return base + "/" + kGadgetPrefix + std::to_string(pid);
}

// Gadgets of simulators that were killed: their device is gone from the host, their folders not.
void RemoveStaleGadgets() {
  for (const std::string& name : Entries(kGadgets)) {
    if (name.rfind(kGadgetPrefix, 0) != 0) continue;
    const std::string digits = name.substr(std::strlen(kGadgetPrefix));
    // At most nine digits keeps stol from throwing and the value within pid_t; a name such as
    // tarsel-kbdsim-12a is skipped.
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    // Only ESRCH proves the process gone; EPERM from kill means it exists under another user.
    if (pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH) continue;
    const std::string mountPoint = MountPointFor(pid);
    // A lazy detach, so a busy mount does not keep its folders from going.
    umount2(mountPoint.c_str(), MNT_DETACH);
    rmdir(mountPoint.c_str());
    RemoveGadgetFolder(std::string(kGadgets) + "/" + name);
  }
}

}  // namespace

UsbGadget::~UsbGadget() {
  Remove();
}

std::optional<std::string> UsbGadget::Create() {
  if (geteuid() != 0) {
    return "--usb needs root: it loads the kernel's gadget modules, makes a gadget in configfs "
           "and mounts FunctionFS";
  }
  if (!Exists(kConfigfs)) {
    // Only a failing modprobe ends here; after a successful one, the mount below shows whether
    // configfs is usable.
    if (Modprobe("configfs")) return "the kernel has no configfs (" + std::string(kConfigfs) + ")";
  }
  if (!MountedAt(kConfigfs, "configfs") &&
      mount("none", kConfigfs, "configfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) {
    return std::string("cannot mount configfs on ") + kConfigfs + ": " + std::strerror(errno);
  }
  if (!Exists(kGadgets)) {
    // Existence is checked again rather than modprobe's result; the message gives modprobe's
    // error, or says it ran but the folder is still missing.
    const auto problem = Modprobe("libcomposite");
    if (!Exists(kGadgets)) {
      return "the kernel has no USB gadget configfs (module libcomposite: " +
             problem.value_or("loaded, but " + std::string(kGadgets) + " is missing") + ")";
    }
  }
  if (!FunctionFsKnown()) {
    const auto problem = Modprobe("usb_f_fs");
    if (!FunctionFsKnown()) {
      return "the kernel has no FunctionFS (module usb_f_fs: " +
             problem.value_or("loaded, but /sys/module/usb_f_fs is missing") + ")";
    }
  }
  controller_ = DummyController();
  if (controller_.empty()) {
    const auto problem = Modprobe("dummy_hcd");
    controller_ = DummyController();
    if (controller_.empty()) {
      return "the kernel has no dummy USB device controller (module dummy_hcd: " +
             problem.value_or("loaded, but no dummy_udc in " + std::string(kControllers)) + ")";
    }
  }
  // A dead simulator's gadget may still be bound to the dummy controller, which would make Plug
  // fail with EBUSY.
  RemoveStaleGadgets();

  const std::string pid = std::to_string(getpid());
  // For pid 4321: gadget_ ends in usb_gadget/tarsel-kbdsim-4321, function_ in
  // functions/ffs.tarsel4321, link_ in configs/c.1/ffs.tarsel4321.
  gadget_ = std::string(kGadgets) + "/" + kGadgetPrefix + pid;
  const std::string instance = kFunctionPrefix + pid;
  function_ = gadget_ + "/functions/ffs." + instance;
  const std::string config = gadget_ + "/configs/c.1";
  link_ = config + "/ffs." + instance;

  const auto fail = [this](const std::string& what) {
    // The message is built before Remove, whose own calls may change errno.
    const std::string message = what + ": " + std::strerror(errno);
    Remove();
    return message;
  };
  // Parents come before children; made_ records each one so Remove deletes them in reverse.
  for (const std::string& folder :
       {gadget_, gadget_ + "/strings/0x409", config, config + "/strings/0x409", function_}) {
    if (mkdir(folder.c_str(), 0755) != 0) {
      // configfs knows function types only from loaded modules.
      if (folder == function_ && errno == ENOENT) {
        Remove();
        return "the kernel has no FunctionFS function (module usb_f_fs)";
      }
      return fail("cannot make " + folder);
    }
    made_.push_back(folder);
  }
  // 0x409 is the US English string folder; the serial number carries the pid so simulators'
  // gadgets differ.
  const std::pair<std::string, std::string> attributes[] = {
      {"idVendor", "0x04d9"},
      {"idProduct", "0xa1dd"},
      {"bcdDevice", "0x0100"},
      {"bcdUSB", "0x0200"},
      {"strings/0x409/manufacturer", "Tarsel"},
      {"strings/0x409/product", "Tarsel Gaming Keyboard (simulated)"},
      {"strings/0x409/serialnumber", "KBDSIM" + pid},
      {"configs/c.1/MaxPower", "100"},
      {"configs/c.1/strings/0x409/configuration", "Keyboard"},
  };
  for (const auto& [name, value] : attributes) {
    if (!WriteAttribute(gadget_ + "/" + name, value)) return fail("cannot set " + name);
  }
  // The link puts the function into c.1; linked_ lets Remove unlink it before deleting the
  // function folder.
  if (symlink(function_.c_str(), link_.c_str()) != 0) return fail("cannot link " + link_);
  linked_ = true;

  mountPoint_ = MountPointFor(getpid());
  // EEXIST is accepted: an earlier process with the same pid may have left the folder.
  if (mkdir(mountPoint_.c_str(), 0700) != 0 && errno != EEXIST) {
    return fail("cannot make " + mountPoint_);
  }
  // FunctionFS is mounted from the instance name, which ties the mount to
  // functions/ffs.<instance>.
  if (mount(instance.c_str(), mountPoint_.c_str(), "functionfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
            nullptr) != 0) {
    return fail("cannot mount FunctionFS on " + mountPoint_);
  }
  mounted_ = true;
  return std::nullopt;
}

std::optional<std::string> UsbGadget::Plug() {
  if (plugged_) return std::nullopt;
  // Writing the controller's name binds the gadget; plugged_ stays false when that fails.
  if (!WriteAttribute(gadget_ + "/UDC", controller_)) {
    if (errno == EBUSY) return controller_ + " is in use by another gadget";
    return "cannot bind the gadget to " + controller_ + ": " + std::strerror(errno);
  }
  plugged_ = true;
  return std::nullopt;
}

std::optional<std::string> UsbGadget::Unplug() {
  if (!plugged_) return std::nullopt;
  if (!WriteAttribute(gadget_ + "/UDC", "\n")) {
    return "cannot unbind the gadget from " + controller_ + ": " + std::strerror(errno);
  }
  plugged_ = false;
  return std::nullopt;
}

void UsbGadget::Remove() {
  // Unbinds, unmounts (lazily when busy), removes the mount point, the link and the made folders
  // deepest first; every flag and list is cleared, so the destructor's call after a failed Create
  // repeats none of it.
  if (plugged_) (void)Unplug();
  if (mounted_ && umount(mountPoint_.c_str()) != 0) umount2(mountPoint_.c_str(), MNT_DETACH);
  mounted_ = false;
  if (!mountPoint_.empty()) rmdir(mountPoint_.c_str());
  mountPoint_.clear();
  if (linked_) unlink(link_.c_str());
  linked_ = false;
  for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder) rmdir(folder->c_str());
  made_.clear();
}

}  // namespace tarsel::usbsim
