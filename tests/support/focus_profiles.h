// The two profiles that following the focused application switches between, in a program
// folder's Configure folder: Game with another effect than the factory's, Work with yet another
// and two keys of the key map swapped, so that every switch writes lighting and key map. Which
// applications each one follows (the .apps lists) is the caller's.
#pragma once

#include <filesystem>
#include <fstream>
#include <utility>

#include "config/device_state_block.h"
#include "factory_settings.h"

namespace tarsel::testing {

inline void WriteGameAndWorkProfiles(const std::filesystem::path& configureFolder) {
  const auto write = [&](const char* name, const DeviceStateBlock& block) {
    std::ofstream(configureFolder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(&block), sizeof block);
  };
  std::filesystem::create_directories(configureFolder);
  DeviceStateBlock game = FactorySettings();
  game.effect = game.effect == 2 ? 3 : 2;
  write("Game.bin", game);
  DeviceStateBlock work = FactorySettings();
  work.effect = game.effect == 4 ? 5 : 4;
  std::swap(work.keyMap[10], work.keyMap[11]);
  write("Work.bin", work);
}

}  // namespace tarsel::testing
