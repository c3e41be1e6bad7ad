// Which configurations hold a setting no keyboard has: what the program writes passes, a field
// out of its range is named, random bytes of a keymap file's size are caught.
#include "config/configuration_ranges.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include "config/keymap_file.h"
#include "support/factory_configuration.h"
#include "support/file_bytes.h"

namespace tarsel {
namespace {

std::unique_ptr<Configuration> Factory() {
  auto config = std::make_unique<Configuration>();
  testing::MakeFactoryConfiguration(*config);
  return config;
}

TEST(ConfigurationRangesTest, WhatTheProgramAndTheKeyboardHoldPasses) {
  const auto factory = Factory();
  EXPECT_EQ(FindFieldOutOfRange(factory->block), std::nullopt);
  EXPECT_EQ(FindFieldOutOfRange(factory->store), std::nullopt);
  EXPECT_EQ(FindFieldOutOfRange(SerializeKeymap(factory->block, factory->store)), std::nullopt);
  // Laid out from the file format alone, with host actions and a record beyond the keys.
  EXPECT_EQ(FindFieldOutOfRange(testing::GoldenBytes("keymap.bin")), std::nullopt);
}

TEST(ConfigurationRangesTest, EveryEdgeOfEveryRangeIsTaken) {
  const struct {
    uint8_t DeviceStateBlock::*field;
    std::vector<uint8_t> values;
  } cases[] = {
      {&DeviceStateBlock::reportRate, {0, 3}},
      {&DeviceStateBlock::responseTime, {1, 10}},
      {&DeviceStateBlock::effect, {1, 2, 3, 4, 5, 6, 8, 10, 11, 12, 13, 15, 16, 51, 55}},
      {&DeviceStateBlock::speed, {0, 9}},
      {&DeviceStateBlock::brightness, {0, 50}},
      {&DeviceStateBlock::colorChoice, {1, 8}},
      {&DeviceStateBlock::direction, {1, 4}},
      {&DeviceStateBlock::gameMode, {0, 1}},
      {&DeviceStateBlock::winLock, {0, 1}},
  };
  for (const auto& c : cases) {
    for (const uint8_t value : c.values) {
      auto config = Factory();
      config->block.*c.field = value;
      EXPECT_EQ(FindFieldOutOfRange(config->block), std::nullopt) << int{value};
    }
  }
  auto config = Factory();
  for (const uint8_t kind : {0, 1, 2, 3, 4, 5, 6, 7, 255}) {
    config->store.records[254].kind = kind;
    EXPECT_EQ(FindFieldOutOfRange(config->store), std::nullopt) << int{kind};
  }
}

TEST(ConfigurationRangesTest, AFieldOutOfRangeIsNamedWithItsValue) {
  const struct {
    std::function<void(Configuration&)> spoil;
    std::string description;
  } cases[] = {
      {[](Configuration& c) { c.block.reportRate = 4; }, "reportRate is 4, outside 0-3"},
      {[](Configuration& c) { c.block.responseTime = 0; }, "responseTime is 0, outside 1-10"},
      {[](Configuration& c) { c.block.responseTime = 11; }, "responseTime is 11, outside 1-10"},
      {[](Configuration& c) { c.block.effect = 0xA9; },
       "effect is 169, outside 1-6, 8, 10-13, 15, 16, 51-55"},
      {[](Configuration& c) { c.block.effect = 7; },
       "effect is 7, outside 1-6, 8, 10-13, 15, 16, 51-55"},
      {[](Configuration& c) { c.block.effect = 56; },
       "effect is 56, outside 1-6, 8, 10-13, 15, 16, 51-55"},
      {[](Configuration& c) { c.block.speed = 10; }, "speed is 10, outside 0-9"},
      {[](Configuration& c) { c.block.brightness = 51; }, "brightness is 51, outside 0-50"},
      {[](Configuration& c) { c.block.colorChoice = 0; }, "colorChoice is 0, outside 1-8"},
      {[](Configuration& c) { c.block.colorChoice = 9; }, "colorChoice is 9, outside 1-8"},
      {[](Configuration& c) { c.block.direction = 5; }, "direction is 5, outside 1-4"},
      {[](Configuration& c) { c.block.gameMode = 0x2B; }, "gameMode is 43, outside 0-1"},
      {[](Configuration& c) { c.block.winLock = 2; }, "winLock is 2, outside 0-1"},
      {[](Configuration& c) { c.store.records[12].kind = KindDefault; },
       "kind of action record 12 is 8, outside 0-7, 255"},
      {[](Configuration& c) { c.store.records[200].kind = 0x90; },
       "kind of action record 200 is 144, outside 0-7, 255"},
  };
  for (const auto& c : cases) {
    auto config = Factory();
    c.spoil(*config);
    const std::vector<uint8_t> bytes = SerializeKeymap(config->block, config->store);
    const std::optional<FieldOutOfRange> found = FindFieldOutOfRange(bytes);
    ASSERT_TRUE(found) << c.description;
    EXPECT_EQ(DescribeFieldOutOfRange(*found), c.description);
    EXPECT_FALSE(found->englishLabel.empty());
    EXPECT_FALSE(found->chineseLabel.empty());
  }
}

TEST(ConfigurationRangesTest, ABlockAloneIsCheckedWithoutAStore) {
  auto config = Factory();
  config->store.records[3].kind = 9;
  std::vector<uint8_t> bytes = SerializeKeymap(config->block, config->store);
  EXPECT_TRUE(FindFieldOutOfRange(bytes));
  bytes.resize(sizeof(DeviceStateBlock));  // a profile of the block alone
  EXPECT_EQ(FindFieldOutOfRange(bytes), std::nullopt);
  bytes[offsetof(DeviceStateBlock, brightness)] = 200;
  ASSERT_TRUE(FindFieldOutOfRange(bytes));
  EXPECT_EQ(FindFieldOutOfRange(bytes)->field, "brightness");
}

// Files of a keymap file's size filled with random bytes: none may pass for a configuration.
TEST(ConfigurationRangesTest, RandomBytesOfAKeymapFilesSizeAreRefused) {
  std::mt19937 random(20261213);
  for (int round = 0; round < 50; ++round) {
    std::vector<uint8_t> bytes(sizeof(KeymapFile));
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    EXPECT_TRUE(FindFieldOutOfRange(bytes)) << round;
  }
}

}  // namespace
}  // namespace tarsel
