// The suspended game's file: any bytes parse or are refused with a reason;
// a parsed file holds exactly the bytes its length names.
#include "Game/SuspendFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (std::size_t(1) << 21)) return 0;
  Game::SuspendedGame game;
  Rv::String error;
  const bool ok = Game::parseSuspendedGame(data, u32(size), game, error);
  if (ok) {
    if (u32(game.state.count()) + Game::SuspendedGame::kHeaderBytes != size) __builtin_trap();
    if (game.players < 1 || game.players > 4 || game.frame < 0) __builtin_trap();
    if (std::memcmp(game.state.items(), data + Game::SuspendedGame::kHeaderBytes, size_t(game.state.count())) != 0)
      __builtin_trap();
  } else if (error.length() == 0) {
    __builtin_trap();
  }
  return 0;
}
