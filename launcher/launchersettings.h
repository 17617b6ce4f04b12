#pragma once

namespace launcher {

// The launcher's own link and caption values, kept together so that a release can
// change them in one place.
namespace LauncherSettings {
inline constexpr const char *HomePageCaption = "Home page";
inline constexpr const char *HomePageUrl = "https://tarnvale.example.org/";
// Also the text of the download panel's link.
inline constexpr const char *JavaDownloadUrl = "https://adoptium.net/temurin/releases/";
inline constexpr const char *JavaVendorCaption = "Adoptium";
inline constexpr const char *JavaVendorUrl = "https://adoptium.net/";
inline constexpr const char *SupportContact = "support@tarnvale.example.org";
}  // namespace LauncherSettings

// Colours of the launcher window.
namespace LauncherColours {
inline constexpr unsigned LightYellow = 0xFFE79D;  // text, enabled buttons, pressed frames
inline constexpr unsigned GoldBrown = 0xA87E00;    // frames, disabled buttons, links
inline constexpr unsigned Red = 0xFF0000;          // Java and game archive messages
}  // namespace LauncherColours

// Registry section and values of the launcher.
namespace LauncherRegistry {
inline constexpr const char *Section = "zq7run";
inline constexpr const char *JavaPath = "javaPath";
inline constexpr const char *Console = "console";
inline constexpr const char *NoSound = "nosound";
inline constexpr const char *FullScreen = "fullscreen";
inline constexpr const char *Debug = "debug";
}  // namespace LauncherRegistry

}  // namespace launcher
