target_sources(harvix_core PRIVATE
    IniSettings.cpp
    SettingsPath.cpp
)
