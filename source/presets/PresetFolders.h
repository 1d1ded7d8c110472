#pragma once

/** Names in the preset folder tree below Preset::getPresetsRoot(). They are what users see on
    disk, so they are part of the stored format. */
namespace PresetFolders
{
inline constexpr const char* companyFolder = "Quorvandel";
inline constexpr const char* productFolder = "Zelmortix";
inline constexpr const char* userFolder = "User";
/** Holds the version of the unpacked factory content, as five bytes without a line end. */
inline constexpr const char* versionMarker = "Factory/.version";
inline constexpr const char* defaultPresetFile = "Factory/Default.preset";
/** Without the dot, as File::hasFileExtension takes it. */
inline constexpr const char* presetExtension = "preset";
inline constexpr const char* seededUserPresets[] = {"User1", "User2", "User3"};
} // namespace PresetFolders
