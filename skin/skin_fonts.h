#pragma once
#include <string>

namespace skin {

// The first face of a comma-separated list that is installed on this system, or "System".
std::wstring ChooseInstalledFace(const std::wstring& faceList);

// Builds the ten skin fonts with the given face.
void SetupSkinFonts(const std::wstring& face);
const std::wstring& SkinFontFace();

}  // namespace skin
