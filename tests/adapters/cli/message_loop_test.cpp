/*
 * Tests the message loop's cross-thread Send, which runs the handler on the thread inside Run and
 * hands back its result. When the loop has stopped, Send is expected to return 0 instead of
 * blocking.
 */
#include "cli/message_loop.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace tarsel {
namespace {

TEST(MessageLoopTest, SendFromAnotherThreadRunsTheHandlerOnTheLoopThread) {
  MessageLoop loop;
  std::thread::id handledOn;
  loop.SetHandler([&](uint32_t message, uintptr_t wParam, intptr_t) -> intptr_t {
    handledOn = std::this_thread::get_id();
    return static_cast<intptr_t>(message + wParam);
  });
  // Quit comes only after Send has returned, so Run can end only after the handler ran.
  auto sent = std::async(std::launch::async, [&] {
    const intptr_t result = loop.Send(1000, 5, 0);
    loop.Quit();
    return result;
  });
  // The 30-second limit only bounds a hang; true means the loop ended through Quit.
  EXPECT_TRUE(loop.Run(std::chrono::seconds(30)));
  EXPECT_EQ(sent.get(), 1005);
  EXPECT_EQ(handledOn, std::this_thread::get_id());
}

TEST(MessageLoopTest, SendToALoopThatHasStoppedGivesUpInsteadOfWaitingForEver) {
  MessageLoop loop;
  loop.SetHandler([](uint32_t, uintptr_t, intptr_t) -> intptr_t { return 7; });
  EXPECT_FALSE(loop.Run(std::chrono::milliseconds(10)));  // ran, and ended by its limit
  auto sent = std::async(std::launch::async, [&] { return loop.Send(1000, 0, 0); });
  // Waiting with a limit makes a Send that blocks fail the test rather than hang it.
  ASSERT_EQ(sent.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(sent.get(), 0);
}

}  // namespace
}  // namespace tarsel
