// The description of the game "Barrage": every resource of its game file, with the indices its
// compiled code relies on. The tables are split by kind; Assets_Game.cpp puts them together.
//
// Indices follow the game's inventory: where the game's code names an index it is kept; names
// without an index take the free slots given there; indices nothing names hold placeholders
// (spr_unused_<n> and so on), so that every table is complete.
#pragma once

#include "Build_Description.h"

#include <string>
#include <vector>

namespace barrage {

std::vector<gamebuild::ObjectAsset> Objects();
std::vector<gamebuild::RoomAsset> Rooms();
std::vector<gamebuild::SpriteAsset> Sprites();
std::vector<gamebuild::BackgroundAsset> Backgrounds();
std::vector<gamebuild::FontAsset> Fonts();
std::vector<std::string> AudioGroups();
std::vector<gamebuild::SoundAsset> Sounds();
std::vector<std::string> Scripts();
std::vector<std::string> GlobalVariables();
std::vector<std::string> InstanceVariables();
std::vector<std::string> BuiltinCalls();
// The texts drawn in fixed places and what each must keep clear of (Assets_Texts.cpp).
void TextPlaces(std::vector<gamebuild::TextBoxFit>& boxes, std::vector<gamebuild::TextColumnFit>& columns);

} // namespace barrage
