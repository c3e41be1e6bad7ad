/*
 * Checks single-instance start-up on fakes. When the guard says another instance runs,
 * InitInstance returns false, no window is made and the keyboard session gets no call. As the
 * first instance with no keyboard present, InitInstance still returns false after ending the
 * session with Shutdown, and claims the guard name shown.
 */
#include <gtest/gtest.h>

#include "app/velkan_app.h"
#include "support/fake_app_services.h"
#include "support/fake_dialog_ports.h"
#include "support/fake_host.h"
#include "support/fake_keyboard_session.h"
#include "support/temp_folder.h"

namespace tarsel::testing {
namespace {

TEST(VelkanApp, SecondLaunchHandsOverAndShowsNothing) {
  TempFolder folder;
  FakeWindowFactory windows;
  FakeServices fakes;
  FakeKeyboardSession device;
  FakeMainDialogs dialogPorts;
  AppServices services = fakes.With(windows, device, folder.path());
  FakeInstanceGuard& guard = fakes.guard;

  guard.first = false;
  CVelkanApp second(services, dialogPorts.Ports());
  EXPECT_FALSE(second.InitInstance());
  EXPECT_TRUE(second.WasSecondInstance());
  EXPECT_EQ(windows.last, nullptr);
  EXPECT_TRUE(device.calls.empty());

  // The first instance raises its window when a later launch asks, even while hidden.
  guard.first = true;
  device.present = false;
  int raised = 0;
  // The hook runs during the initial read, after the window exists, so raised records how often a
  // later launch's activation brought that window to front.
  device.onStartInitialRead = [&] {
    guard.activate();
    raised = windows.last->broughtToFront;
  };
  CVelkanApp first(services, dialogPorts.Ports());
  EXPECT_FALSE(first.InitInstance());
  EXPECT_EQ(guard.claimedName, " {57D1171D-1a34-0804-8A3A-65ABA2150010}");
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(device.calls.back(), "Shutdown");
}

}  // namespace
}  // namespace tarsel::testing
