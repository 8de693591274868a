#pragma once
#include <string>

namespace skin {

// The first face of a comma-separated list that is installed on this system, or "System".
std::wstring ChooseInstalledFace(const std::wstring& faceList);

// Rebuilds the ten skin fonts with the given face (the language switch calls it). Text
// controls keep the old handles until their owner gives them the new fonts.
void SetupSkinFonts(const std::wstring& face);
const std::wstring& SkinFontFace();

}  // namespace skin
